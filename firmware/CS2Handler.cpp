#include "firmware/CS2Handler.h"

#include <algorithm>
#include <cctype>

#include "firmware/CRecordLine.h"
#include "firmware/HexDigits.h"
#include "firmware/IDecodeObserver.h"

namespace firmware {

namespace {

constexpr int kLastPage = 0xFFFF;

int pageNumberOf(std::string_view pageText)
{
    return hex::pairValue(pageText[0], pageText[1]) |
           (hex::pairValue(pageText[2], pageText[3]) << 8);
}

// The page number as upper-case hex text, low byte first.
void pageTextOf(int page, char out[4])
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[(page >> 4) & 0xF];
    out[1] = kDigits[page & 0xF];
    out[2] = kDigits[(page >> 12) & 0xF];
    out[3] = kDigits[(page >> 8) & 0xF];
}

}  // namespace

void CS2Handler::closePage()
{
    flushBlock();
    if (m_recordCount > 0) {
        m_blocks.back()->recordCount = m_recordCount;
        m_recordCount = 0;
    }
}

void CS2Handler::allocate()
{
    closePage();
    CAbstractByteHandler::allocate();
    m_written.reset();
}

void CS2Handler::noteWritten(std::string_view pageText, int offset, std::size_t bytes,
                             std::int32_t lineNumber)
{
    std::int32_t again = 0;
    for (std::size_t i = static_cast<std::size_t>(offset); i < offset + bytes && i < kPageSize;
         ++i) {
        again += m_written.test(i) ? 1 : 0;
        m_written.set(i);
    }
    if (again > 0) {
        m_observer->onDiagnostic(
            {CDiagnostic::Overwritten, lineNumber, again, pageNumberOf(pageText)});
    }
}

void CS2Handler::finishFile()
{
    closePage();
}

bool CS2Handler::isOpenPage(std::string_view pageText, bool continued) const
{
    if (m_newPage) {
        return false;
    }
    if (m_address == pageText) {
        return true;
    }
    // A file in lower case names the page that a continuation opened (in
    // upper case) in its own letters.
    return m_openedByContinuation && !continued && m_address.size() == pageText.size() &&
           std::equal(pageText.begin(), pageText.end(), m_address.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

void CS2Handler::addToPage(std::string_view pageText, int offset, std::string_view digits,
                           bool continued)
{
    if (!isOpenPage(pageText, continued)) {
        allocate();
        m_newPage = false;
    }
    convertHex(digits, offset);
    // From the first record of the file that joins it on, the page's text is
    // the file's and is compared exactly.
    m_address.assign(pageText);
    m_openedByContinuation = continued;
    ++m_recordCount;
}

void CS2Handler::handleRecord(const CRecordLine& line)
{
    // The offset is the low address byte; a text like "-1" keeps its low
    // 8 bits, so it always lies inside the page.
    int offset = hex::pairValue(line.m_lowByteText[0], line.m_lowByteText[1]);
    std::string_view digits = line.dataText();
    std::string_view pageText = line.addressText();
    char nextText[4];
    for (bool continued = false;; continued = true) {
        const std::size_t fit = static_cast<std::size_t>(kPageSize - offset) * 2;
        const std::string_view part = digits.substr(0, fit);
        addToPage(pageText, offset, part, continued);
        if (m_observer) {
            noteWritten(pageText, offset, (part.size() + 1) / 2, line.m_lineNumber);
        }
        if (digits.size() <= fit) {
            return;
        }
        digits.remove_prefix(fit);
        const int page = pageNumberOf(pageText);
        if (page == kLastPage) {
            if (m_observer) {
                const auto dropped = static_cast<std::int32_t>((digits.size() + 1) / 2);
                m_observer->onDiagnostic(
                    {CDiagnostic::BytesDropped, line.m_lineNumber, dropped, 0});
            }
            return;
        }
        if (m_observer) {
            m_observer->onDiagnostic({CDiagnostic::SplitRecord, line.m_lineNumber, page, page + 1});
        }
        pageTextOf(page + 1, nextText);
        pageText = std::string_view(nextText, 4);
        offset = 0;
    }
}

}  // namespace firmware
