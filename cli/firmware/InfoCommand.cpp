#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/display/TerminalWidth.h"
#include "cli/firmware/FirmwareCommand.h"
#include "cli/firmware/FirmwareSummary.h"
#include "protocol/CUploadRun.h"
#include "protocol/UploadTime.h"

namespace cli {

using firmware::CDiagnostic;
using firmware::CRecordDispatcher;
using firmware::DataBlock;
using protocol::CUploadRun;

namespace {

constexpr std::size_t kShownDiagnostics = 50;
// Width of the text output when standard output is not a terminal.
constexpr std::size_t kDefaultColumns = 80;
// A cut header shows at least this much of itself, however narrow the screen.
constexpr std::size_t kLeastHeaderShown = 8;
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // one column in UTF-8
constexpr const char* kRefusal = "no S2 pages";    // upload refuses such a file

struct PageRun {
    int first;
    int last;
};

struct Header {
    std::string text;  // printable, other bytes as \xNN
    int length;        // characters (bytes) of the header
};

struct Figures {
    int pages = 0;
    std::uint64_t pageBytes = 0;
    std::vector<PageRun> runs;  // consecutive page numbers, in upload order
    std::vector<Header> headers;
    int blocks[10] = {};
    double uploadMs = 0;
};

// Printable header text; other bytes as \xNN.
std::string textOf(const DataBlock& block)
{
    std::string out;
    for (int i = 0; i < block.length; ++i) {
        const unsigned char c = block.data[i];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

Figures figuresOf(const CRecordDispatcher& image)
{
    Figures f;
    for (int i = 0; const DataBlock* page = image.getBlock(2, i); ++i) {
        const int number = pageNumberOf(*page);
        if (!f.runs.empty() && f.runs.back().last + 1 == number) {
            f.runs.back().last = number;
        } else {
            f.runs.push_back({number, number});
        }
        ++f.pages;
        f.pageBytes += static_cast<std::uint64_t>(page->length);
    }
    for (int type = 0; type < 10; ++type) {
        f.blocks[type] = image.blockCount(type);
    }
    for (int i = 0; const DataBlock* header = image.getBlock(0, i); ++i) {
        f.headers.push_back({textOf(*header), header->length});
    }
    f.uploadMs =
        protocol::upload_time::uploadMilliseconds(static_cast<std::uint64_t>(f.pages), f.pageBytes);
    return f;
}

nlohmann::ordered_json infoJson(const FirmwareSummary& s)
{
    nlohmann::ordered_json j = fileJsonOf(s);
    if (!s.ok()) {
        j["errorDetail"] = s.errorDetail;
        return j;
    }
    const Figures f = figuresOf(*s.image);
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const Header& header : f.headers) {
        headers.push_back(header.text);
    }
    j["headers"] = headers;
    j["s2Records"] = s.s2Records;
    j["pages"] = f.pages;
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const PageRun& run : f.runs) {
        runs.push_back({{"firstPage", run.first},
                        {"lastPage", run.last},
                        {"firstAddress", run.first * 256},
                        {"lastAddress", run.last * 256 + 255}});
    }
    j["pageRanges"] = runs;
    j["blocks"] = {{"0", f.blocks[0]}, {"1", f.blocks[1]}, {"9", f.blocks[9]}};
    nlohmann::ordered_json diagnostics = nlohmann::ordered_json::array();
    for (const CDiagnostic& d : s.diagnostics) {
        diagnostics.push_back(
            {{"line", d.line}, {"kind", kindName(d.kind)}, {"message", describe(d)}});
    }
    j["diagnostics"] = diagnostics;
    j["diagnosticCount"] = s.diagnosticCount;
    // A file without pages is refused by upload: no time for it.
    j["uploadMilliseconds"] =
        f.pages == 0 ? nlohmann::ordered_json(nullptr)
                     : nlohmann::ordered_json(static_cast<std::int64_t>(f.uploadMs + 0.5));
    j["uploadRefused"] =
        f.pages == 0 ? nlohmann::ordered_json(kRefusal) : nlohmann::ordered_json(nullptr);
    return j;
}

// Columns of the terminal on standard output, or the fixed width when it is
// not one (a pipe, a file).
std::size_t outputColumns()
{
    const std::size_t columns = windowColumns(1);
    return columns > 0 ? columns : kDefaultColumns;
}

// The header line, cut to the width with its full length when it is longer
// (a file of lone CRs is one line, and its header thousands of characters).
std::string headerLine(const Header& header, std::size_t columns)
{
    const std::string label = "header       ";
    const std::string whole = label + "\"" + header.text + "\"";
    if (whole.size() <= columns) {
        return whole;
    }
    const std::string tail = "\" (" + std::to_string(header.length) + " characters)";
    const std::size_t used = label.size() + 1 + 1 + tail.size();  // quote, ellipsis
    std::size_t shown = columns > used + kLeastHeaderShown ? columns - used : kLeastHeaderShown;
    // Never half an escape: a backslash in the text starts one of four characters.
    const std::size_t escape = header.text.rfind('\\', shown - 1);
    if (escape != std::string::npos && escape + 4 > shown) {
        shown = escape;
    }
    return label + "\"" + header.text.substr(0, shown) + kEllipsis + tail;
}

// 8.2 s below a minute, 2 min 5 s below an hour, 5 h 55 min 33 s above.
std::string durationText(double ms)
{
    char buf[64];
    const double tenths = std::round(ms / 100.0);
    if (tenths < 600) {
        std::snprintf(buf, sizeof buf, "%.1f s", tenths / 10.0);
        return buf;
    }
    const auto seconds = static_cast<long long>(std::llround(ms / 1000.0));
    if (seconds < 3600) {
        std::snprintf(buf, sizeof buf, "%lld min %lld s", seconds / 60, seconds % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%lld h %lld min %lld s", seconds / 3600,
                      seconds % 3600 / 60, seconds % 60);
    }
    return buf;
}

void printInfo(const FirmwareSummary& s)
{
    const Figures f = figuresOf(*s.image);
    std::printf("file         %s\n", s.path.c_str());
    std::printf("format       %s\n",
                s.enciphered ? "enciphered S-records (.moc)" : "plain S-records (.mot)");
    std::printf("length       %d bytes\n", s.length);
    if (f.headers.empty()) {
        std::printf("header       none\n");
    }
    const std::size_t columns = outputColumns();
    for (const Header& header : f.headers) {
        std::printf("%s\n", headerLine(header, columns).c_str());
    }
    std::printf("S2 records   %lld in %d page%s\n", static_cast<long long>(s.s2Records), f.pages,
                f.pages == 1 ? "" : "s");
    const char* label = "pages        ";
    for (const PageRun& run : f.runs) {
        std::printf("%s0x%04X-0x%04X  addresses 0x%06X-0x%06X\n", label, run.first, run.last,
                    run.first * 256, run.last * 256 + 255);
        label = "             ";
    }
    std::printf("blocks       S0: %d, S1: %d, S9: %d\n", f.blocks[0], f.blocks[1], f.blocks[9]);
    if (s.diagnosticCount == 0) {
        std::printf("diagnostics  none\n");
    } else {
        std::printf("diagnostics  %lld\n", static_cast<long long>(s.diagnosticCount));
        for (std::size_t i = 0; i < s.diagnostics.size() && i < kShownDiagnostics; ++i) {
            std::printf("  line %d: %s\n", s.diagnostics[i].line,
                        describe(s.diagnostics[i]).c_str());
        }
        const long long more = s.diagnosticCount - static_cast<long long>(std::min(
                                                       s.diagnostics.size(), kShownDiagnostics));
        if (more > 0) {
            std::printf("  ... and %lld more (all in --json up to %zu)\n", more,
                        FirmwareSummary::kKeptDiagnostics);
        }
    }
    if (f.pages == 0) {
        std::printf("upload       refused, %s\n", kRefusal);
    } else {
        std::printf("upload time  %s (%d page%s at %d bit/s)\n", durationText(f.uploadMs).c_str(),
                    f.pages, f.pages == 1 ? "" : "s", CUploadRun::kBaudRate);
    }
}

}  // namespace

void addInfoCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    addFirmwareCommand(app, commands, "info", "Summarise a firmware file (.mot or .moc)",
                       {infoJson, 2, printInfo});
}

}  // namespace cli
