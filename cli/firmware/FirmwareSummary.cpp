#include "cli/firmware/FirmwareSummary.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "cli/JsonText.h"
#include "firmware/CFirmwareFile.h"
#include "firmware/CLineList.h"
#include "firmware/CTextError.h"
#include "protocol/RunErrors.h"

namespace cli {

using firmware::CDiagnostic;
using firmware::CFileOpenError;
using firmware::CFirmwareFile;
using firmware::CLineList;
using firmware::CRecordDispatcher;
using firmware::CRecordLine;
using firmware::CTextError;
using firmware::DataBlock;
using firmware::IDecodeObserver;

namespace {

class CKeep : public IDecodeObserver {
public:
    explicit CKeep(FirmwareSummary& summary) : m_summary(summary) {}
    void onDiagnostic(const CDiagnostic& d) override
    {
        if (m_summary.diagnostics.size() < FirmwareSummary::kKeptDiagnostics) {
            m_summary.diagnostics.push_back(d);
        }
        ++m_summary.diagnosticCount;
    }

private:
    FirmwareSummary& m_summary;
};

}  // namespace

namespace {

FirmwareSummary readFirmwareFile(const std::string& path, bool keepBytes)
{
    FirmwareSummary summary;
    summary.path = path;
    CKeep keep(summary);
    try {
        CFirmwareFile file(path);
        summary.enciphered = file.isEnciphered();
        std::unique_ptr<CLineList> text = CFirmwareFile::readFile(path);
        // The bytes are kept only for a file that has pages to send, so a
        // large file without any holds one buffer, not two. Deciphering
        // works in place: an enciphered file's bytes are taken before.
        if (keepBytes && summary.enciphered) {
            summary.bytes.assign(text->m_text.get(), text->m_textSize);
        }
        summary.length = file.readText(std::move(text), &keep);
        auto lines = file.releaseLines();
        for (const CRecordLine& line : *lines) {
            summary.s2Records += line.m_type == 2;
        }
        summary.image = std::make_unique<CRecordDispatcher>(std::move(lines), &keep);
        if (keepBytes && protocol::uploadPageCount(summary.image.get()) == 0) {
            summary.bytes = std::string();
        } else if (keepBytes && !summary.enciphered) {
            summary.bytes.assign(summary.image->text());
        }
    } catch (const CTextError& e) {
        summary.error = e.what();
        summary.errorDetail = e.detail();
        summary.length = 0;
        summary.bytes.clear();
        summary.image.reset();
    } catch (const std::bad_alloc&) {
        summary.error = CFileOpenError::kText;
        summary.errorDetail = "not enough memory";
        summary.length = 0;
        summary.bytes.clear();
        summary.image.reset();
    }
    // Diagnostics come in file order per stage; show them by line.
    std::stable_sort(summary.diagnostics.begin(), summary.diagnostics.end(),
                     [](const CDiagnostic& a, const CDiagnostic& b) { return a.line < b.line; });
    return summary;
}

}  // namespace

FirmwareSummary readFirmware(const std::string& path)
{
    return readFirmwareFile(path, false);
}

FirmwareSummary readFirmwareToSend(const std::string& path)
{
    return readFirmwareFile(path, true);
}

nlohmann::ordered_json fileJsonOf(const FirmwareSummary& s)
{
    nlohmann::ordered_json j;
    putName(j, "file", s.path, "pathBytes");
    j["enciphered"] = s.enciphered;
    j["length"] = s.length;
    j["error"] = s.ok() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.error);
    return j;
}

std::string errorLine(const FirmwareSummary& summary)
{
    std::string line = summary.path + ": " + summary.error;
    if (!summary.errorDetail.empty()) {
        line += " (" + summary.errorDetail + ")";
    }
    return line;
}

const char* kindName(CDiagnostic::Kind kind)
{
    switch (kind) {
        case CDiagnostic::NotRecord:
            return "not-a-record";
        case CDiagnostic::MisplacedRecord:
            return "misplaced-record";
        case CDiagnostic::IgnoredType:
            return "ignored-type";
        case CDiagnostic::BadChecksum:
            return "bad-checksum";
        case CDiagnostic::SplitRecord:
            return "split-record";
        case CDiagnostic::BytesDropped:
            return "bytes-dropped";
        case CDiagnostic::Overwritten:
            return "overwritten";
        case CDiagnostic::ReadingStopped:
            return "reading-stopped";
    }
    return "unknown";
}

std::string describe(const CDiagnostic& d)
{
    char buf[160];
    switch (d.kind) {
        case CDiagnostic::NotRecord:
            return d.value ? "shorter than 12 characters, ignored" : "not an S-record, ignored";
        case CDiagnostic::MisplacedRecord: {
            const char mark = static_cast<char>((d.other >> 8) & 0xFF);
            const char type = static_cast<char>(d.other & 0xFF);
            if (d.value == 1) {
                std::snprintf(buf, sizeof buf,
                              "'%c' where the record mark S belongs: the line is not read as a "
                              "record",
                              mark);
            } else {
                std::snprintf(buf, sizeof buf,
                              "%c%c record in column %d is not read as one (a record starts in "
                              "column 1)",
                              mark, type, d.value);
            }
            std::string text = buf;
            return type == '2' ? text + "; its bytes are not sent" : text;
        }
        case CDiagnostic::IgnoredType:
            std::snprintf(buf, sizeof buf, "S%d record ignored", d.value);
            return buf;
        case CDiagnostic::BadChecksum:
            if (d.value < 0) {
                return "record holds characters that are not hex digits (used as read)";
            }
            std::snprintf(buf, sizeof buf, "checksum %02X does not match %02X (record used)",
                          d.value, d.other);
            return buf;
        case CDiagnostic::SplitRecord:
            std::snprintf(buf, sizeof buf,
                          "data run past the end of page 0x%04X, continued on page 0x%04X", d.value,
                          d.other);
            return buf;
        case CDiagnostic::BytesDropped:
            std::snprintf(buf, sizeof buf, "%d bytes beyond page 0xFFFF dropped", d.value);
            return buf;
        case CDiagnostic::Overwritten:
            std::snprintf(buf, sizeof buf,
                          "%d byte(s) of page 0x%04X written by an earlier record are "
                          "overwritten (the later value is sent)",
                          d.value, d.other);
            return buf;
        case CDiagnostic::ReadingStopped:
            if (d.other == CDiagnostic::StopNul) {
                std::snprintf(buf, sizeof buf,
                              "reading stopped at a NUL byte on line %d; the rest of the line and "
                              "%d line(s) after it not read",
                              d.line, d.value);
                return buf;
            }
            std::snprintf(buf, sizeof buf,
                          "%s ends the enciphered file; %d line(s) after it not read",
                          d.other == CDiagnostic::StopLoneCr ? "a CR without LF"
                                                             : "a line shorter than 6 characters",
                          d.value);
            return buf;
    }
    return "";
}

int pageNumberOf(const DataBlock& block)
{
    return block.address ? (block.address[0] | (block.address[1] << 8)) : 0;
}

}  // namespace cli
