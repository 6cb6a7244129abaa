#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/FirmwareCommand.h"
#include "cli/FirmwareSummary.h"
#include "protocol/Pacing.h"

namespace {

constexpr std::size_t kShownDiagnostics = 50;

struct PageRun {
    int first;
    int last;
};

struct Figures {
    int pages = 0;
    std::uint64_t pageBytes = 0;
    std::vector<PageRun> runs;  // consecutive page numbers, in upload order
    std::vector<std::string> headers;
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
        f.headers.push_back(textOf(*header));
    }
    f.uploadMs = pacing::uploadMilliseconds(static_cast<std::uint64_t>(f.pages), f.pageBytes);
    return f;
}

nlohmann::ordered_json jsonOf(const FirmwareSummary& s)
{
    nlohmann::ordered_json j = fileJsonOf(s);
    if (!s.ok()) {
        j["errorDetail"] = s.errorDetail;
        return j;
    }
    const Figures f = figuresOf(*s.image);
    j["headers"] = f.headers;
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
        diagnostics.push_back({{"line", d.line}, {"kind", kindName(d.kind)}, {"message", describe(d)}});
    }
    j["diagnostics"] = diagnostics;
    j["diagnosticCount"] = s.diagnosticCount;
    j["uploadMilliseconds"] = static_cast<std::int64_t>(f.uploadMs + 0.5);
    return j;
}

void printText(const FirmwareSummary& s)
{
    const Figures f = figuresOf(*s.image);
    std::printf("file         %s\n", s.path.c_str());
    std::printf("format       %s\n", s.enciphered ? "enciphered S-records (.moc)" : "plain S-records (.mot)");
    std::printf("length       %d bytes\n", s.length);
    if (f.headers.empty()) {
        std::printf("header       none\n");
    }
    for (const std::string& header : f.headers) {
        std::printf("header       \"%s\"\n", header.c_str());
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
            std::printf("  line %d: %s\n", s.diagnostics[i].line, describe(s.diagnostics[i]).c_str());
        }
        const long long more = s.diagnosticCount - static_cast<long long>(std::min(s.diagnostics.size(), kShownDiagnostics));
        if (more > 0) {
            std::printf("  ... and %lld more (all in --json up to %zu)\n", more,
                        FirmwareSummary::kKeptDiagnostics);
        }
    }
    std::printf("upload time  %.1f s (%d page%s at %u bit/s)\n", f.uploadMs / 1000.0, f.pages,
                f.pages == 1 ? "" : "s", pacing::kBaudRate);
}

}  // namespace

void addInfoCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    addFirmwareCommand(app, commands, "info", "Summarise a firmware file (.mot or .moc)", {jsonOf, 2, printText});
}
