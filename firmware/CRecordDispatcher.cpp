#include "firmware/CRecordDispatcher.h"

#include "firmware/CS2Handler.h"
#include "firmware/CSXHandler.h"
#include "firmware/HexDigits.h"
#include "firmware/IDecodeObserver.h"

namespace firmware {

namespace {

// Only for the observer: the decoding itself ignores byte count and checksum.
void checkRecord(const CRecordLine& line, IDecodeObserver& observer)
{
    const std::string_view text = line.text();
    if (line.m_type < 0) {
        if (text[1] >= '3' && text[1] <= '8') {
            observer.onDiagnostic({CDiagnostic::IgnoredType, line.m_lineNumber, text[1] - '0', 0});
        }
        return;
    }
    const std::string_view body = text.substr(2);  // count, address, data, checksum
    int digits = 0;                                // negative once a character is not a hex digit
    unsigned sum = 0;
    unsigned last = 0;
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        const int high = hex::kNibble[static_cast<unsigned char>(body[i])];
        const int low = hex::kNibble[static_cast<unsigned char>(body[i + 1])];
        digits |= high | low;
        last = static_cast<unsigned>(high << 4 | low);
        sum += last;
    }
    if (digits < 0 || body.size() % 2 != 0) {
        observer.onDiagnostic({CDiagnostic::BadChecksum, line.m_lineNumber, -1, -1});
        return;
    }
    const unsigned stored = last & 0xFF;
    const unsigned computed = ~(sum - stored) & 0xFF;
    if (stored != computed) {
        observer.onDiagnostic({CDiagnostic::BadChecksum, line.m_lineNumber,
                               static_cast<std::int32_t>(stored),
                               static_cast<std::int32_t>(computed)});
    }
}

bool isMark(char c)
{
    return c == 'S' || c == 's';
}

// From `at` on the text reads as a record would: the mark, a type digit and
// the hex digits of count and address, as long as the shortest record.
bool holdsRecordFrom(std::string_view text, std::size_t at)
{
    if (text.size() - at < CRecordLine::kMinLength || text[at + 1] < '0' || text[at + 1] > '9') {
        return false;
    }
    for (std::size_t i = at + 2; i < at + CRecordLine::kMinLength; ++i) {
        if (hex::kNibble[static_cast<unsigned char>(text[i])] < 0) {
            return false;
        }
    }
    return true;
}

// A record in a line that is not read as one: behind an indent, a byte
// order mark or other text, or under another letter than S. Only the mark
// in the first column makes a record, so its data are lost unless the user
// is told.
bool reportMisplacedRecord(const CRecordLine& line, IDecodeObserver& observer)
{
    const std::string_view text = line.text();
    if (text.size() < CRecordLine::kMinLength) {
        return false;
    }
    std::size_t at = 0;
    const char first = text[0];
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (!letter || !holdsRecordFrom(text, 0)) {
        at = 1;
        while (at + CRecordLine::kMinLength <= text.size() &&
               !(isMark(text[at]) && holdsRecordFrom(text, at))) {
            ++at;
        }
        if (at + CRecordLine::kMinLength > text.size()) {
            return false;
        }
    }
    const int mark = static_cast<unsigned char>(text[at]);
    const int type = static_cast<unsigned char>(text[at + 1]);
    observer.onDiagnostic({CDiagnostic::MisplacedRecord, line.m_lineNumber,
                           static_cast<std::int32_t>(at + 1), mark << 8 | type});
    return true;
}

}  // namespace

CRecordDispatcher::CRecordDispatcher(std::unique_ptr<CLineList> lines, IDecodeObserver* observer)
    : m_lines(lines ? std::move(lines) : std::make_unique<CLineList>())
{
    for (int type = 0; type < kTypes; ++type) {
        if (type == 2) {
            m_handlers[type] = std::make_unique<CS2Handler>();
        } else {
            m_handlers[type] = std::make_unique<CSXHandler>(type);
        }
        m_handlers[type]->setObserver(observer);
    }
    for (const CRecordLine& line : *m_lines) {
        if (observer) {
            if (!line.isRecord()) {
                if (!reportMisplacedRecord(line, *observer)) {
                    const bool marked = !line.text().empty() && isMark(line.text()[0]);
                    observer->onDiagnostic(
                        {CDiagnostic::NotRecord, line.m_lineNumber, marked ? 1 : 0, 0});
                }
                continue;
            }
            checkRecord(line, *observer);
        }
        if (line.m_type >= 0) {
            m_handlers[line.m_type]->handleRecord(line);
        }
    }
    for (auto& handler : m_handlers) {
        handler->finishFile();
    }
}

CRecordDispatcher::~CRecordDispatcher() = default;

const DataBlock* CRecordDispatcher::getBlock(int type, int index) const
{
    if (type < 0 || type >= kTypes || index < 0) {
        return nullptr;
    }
    const auto& blocks = m_handlers[type]->getBlocks();
    if (static_cast<std::size_t>(index) >= blocks.size()) {
        return nullptr;
    }
    return blocks[index].get();
}

int CRecordDispatcher::blockCount(int type) const
{
    if (type < 0 || type >= kTypes) {
        return 0;
    }
    return static_cast<int>(m_handlers[type]->getBlocks().size());
}

}  // namespace firmware
