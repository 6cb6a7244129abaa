#include "cli/upload/UploadChecks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "cli/ExitCode.h"
#include "cli/firmware/FirmwareSummary.h"
#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "firmware/CTextError.h"
#include "firmware/IDecodeObserver.h"

namespace cli {

using firmware::CDiagnostic;
using firmware::CFirmwareFile;
using firmware::CLineList;
using firmware::CRecordDispatcher;
using firmware::CRecordLine;
using firmware::DataBlock;

namespace {

constexpr std::size_t kPrinted = 50;

// Address bytes of the types the image ignores; S4 is reserved and has no
// layout, so all it holds after the count is taken as data.
int addressBytesOf(char type)
{
    switch (type) {
        case '3':
        case '7':
            return 4;
        case '6':
        case '8':
            return 3;
        case '5':
            return 2;
        default:
            return 0;
    }
}

// Warnings from one stage of the reading, in line order, the first kKept
// kept.
class CFound {
public:
    void add(std::int32_t line, std::string text)
    {
        if (m_warnings.first.size() < UploadWarnings::kKept) {
            m_warnings.first.push_back({line, std::move(text)});
        }
        ++m_warnings.count;
    }
    UploadWarnings& warnings() { return m_warnings; }

private:
    UploadWarnings m_warnings;
};

// What the reader and the image report on the way. Split records are
// counted, for the page walk: each part of one is a record of its page.
class CObserver : public firmware::IDecodeObserver {
public:
    CObserver(CFound& found, const std::unordered_set<std::int32_t>& joined)
        : m_found(found), m_joined(joined)
    {
    }
    void onDiagnostic(const CDiagnostic& d) override
    {
        switch (d.kind) {
            case CDiagnostic::BadChecksum:
                // A joined line has its own warning; the CR is its non-hex digit.
                if (d.value < 0 && m_joined.count(d.line) != 0) {
                    return;
                }
                [[fallthrough]];
            case CDiagnostic::MisplacedRecord:
            case CDiagnostic::BytesDropped:
            case CDiagnostic::Overwritten:
            case CDiagnostic::ReadingStopped:
                m_found.add(d.line, describe(d));
                return;
            case CDiagnostic::SplitRecord:
                m_splitLines.push_back(d.line);
                return;
            case CDiagnostic::NotRecord:
            case CDiagnostic::IgnoredType:
                return;  // nothing of them is sent; S3..S8 with data are found by line
        }
    }
    const std::vector<std::int32_t>& splitLines() const { return m_splitLines; }

private:
    CFound& m_found;
    const std::unordered_set<std::int32_t>& m_joined;
    std::vector<std::int32_t> m_splitLines;  // one entry per page a record ran into
};

// Lone CRs in a plain file (an enciphered one stops there, which its reader
// reports) and S1 and S3..S8 records that carry data.
void scanLines(const CLineList& lines, bool enciphered, CFound& found,
               std::unordered_set<std::int32_t>& joined, std::vector<std::int32_t>& s2Lines)
{
    char buf[128];
    for (const CRecordLine& line : lines) {
        const std::string_view text = line.text();
        if (line.m_type == 2) {
            s2Lines.push_back(line.m_lineNumber);
        }
        const std::size_t cr = text.find('\r');
        if (!enciphered && cr != std::string_view::npos && cr + 1 < text.size()) {
            joined.insert(line.m_lineNumber);
            found.add(line.m_lineNumber,
                      "a CR without LF joins two lines into one; what follows the CR is not "
                      "read as a record of its own");
        }
        // Only S2 pages are sent; an S1 record is read into a block of its own.
        if (line.m_type == 1 && line.m_dataDigits > 0) {
            std::snprintf(buf, sizeof buf,
                          "S1 record with %d data byte(s) is not sent: only S2 records are "
                          "uploaded",
                          (line.m_dataDigits + 1) / 2);
            found.add(line.m_lineNumber, buf);
        }
        if (line.isRecord() && line.m_type < 0 && text[1] >= '3' && text[1] <= '8') {
            // Mark, type, count and checksum are six characters.
            const auto digits =
                static_cast<std::int64_t>(text.size()) - 6 - 2 * addressBytesOf(text[1]);
            if (digits > 0) {
                std::snprintf(buf, sizeof buf,
                              "S%c record with %lld data byte(s) ignored: not sent", text[1],
                              static_cast<long long>((digits + 1) / 2));
                found.add(line.m_lineNumber, buf);
            }
        }
    }
}

// Pages whose number came before: each is sent again, as a new page. The
// line of a page is that of its first record; the pages take the records
// (and parts of split records) in file order, recordCount at a time.
void findRepeatedPages(const CRecordDispatcher& image, const std::vector<std::int32_t>& s2Lines,
                       const std::vector<std::int32_t>& splitLines, CFound& found)
{
    std::unordered_map<int, std::int32_t> firstLineOf;  // page number -> line
    std::size_t line = 0;                               // index into s2Lines
    std::size_t split = 0;                              // index into splitLines
    std::int64_t partsLeft = 0;                         // of the record at s2Lines[line]
    auto startRecord = [&] {
        partsLeft = 1;
        while (split < splitLines.size() && splitLines[split] == s2Lines[line]) {
            ++partsLeft;
            ++split;
        }
    };
    if (!s2Lines.empty()) {
        startRecord();
    }
    char buf[160];
    for (int i = 0; const DataBlock* page = image.getBlock(2, i); ++i) {
        if (line >= s2Lines.size()) {
            break;  // cannot happen: every page holds a record
        }
        const std::int32_t first = s2Lines[line];
        const int number = pageNumberOf(*page);
        const auto [known, added] = firstLineOf.emplace(number, first);
        if (!added) {
            std::snprintf(buf, sizeof buf,
                          "page 0x%04X comes back and is sent a second time, as a new page of "
                          "0xFF with the records from here on (first sent from line %d)",
                          number, known->second);
            found.add(first, buf);
        }
        for (std::int64_t n = page->recordCount; n > 0 && line < s2Lines.size(); --n) {
            if (--partsLeft == 0 && ++line < s2Lines.size()) {
                startRecord();
            }
        }
    }
}

}  // namespace

UploadWarnings findUploadWarnings(const std::string& path, std::string_view bytes)
{
    CFound found;
    std::unordered_set<std::int32_t> joined;
    CObserver observer(found, joined);
    std::vector<std::int32_t> s2Lines;
    try {
        CFirmwareFile file(path);
        file.readText(CLineList::copyOf(bytes), &observer);
        std::unique_ptr<CLineList> lines = file.releaseLines();
        scanLines(*lines, file.isEnciphered(), found, joined, s2Lines);
        const CRecordDispatcher image(std::move(lines), &observer);
        findRepeatedPages(image, s2Lines, observer.splitLines(), found);
    } catch (const firmware::CTextError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
    // Each stage found its warnings in line order; together by line.
    UploadWarnings all = std::move(found.warnings());
    std::stable_sort(
        all.first.begin(), all.first.end(),
        [](const UploadWarning& a, const UploadWarning& b) { return a.line < b.line; });
    return all;
}

int checkBeforeUpload(const std::string& path, std::string_view bytes, const std::string& command,
                      bool strict, std::ostream& err)
{
    const UploadWarnings warnings = findUploadWarnings(path, bytes);
    if (warnings.count == 0) {
        return EXIT_DONE;
    }
    const std::string head = "tarnel-cli " + command + ": ";
    const char* level = strict ? ": error: " : ": warning: ";
    const std::size_t shown = std::min(warnings.first.size(), kPrinted);
    for (std::size_t i = 0; i < shown; ++i) {
        err << head << path << ':' << warnings.first[i].line << level << warnings.first[i].text
            << '\n';
    }
    const std::int64_t more = warnings.count - static_cast<std::int64_t>(shown);
    if (more > 0) {
        err << head << path << ": ... and " << more << " more\n";
    }
    const std::string counted =
        std::to_string(warnings.count) + (warnings.count == 1 ? " warning" : " warnings");
    if (strict) {
        err << head << path << ": refused with --strict (" << counted << "); nothing sent\n";
        return EXIT_FILE_ERROR;
    }
    err << head << path << ": " << counted << "; the file is sent as read (--strict refuses it)\n";
    return EXIT_DONE;
}

}  // namespace cli
