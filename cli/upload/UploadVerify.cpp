#include "cli/upload/UploadVerify.h"

#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/ExitCode.h"
#include "cli/JsonText.h"
#include "cli/display/UploadProgress.h"
#include "cli/firmware/FirmwareSummary.h"
#include "firmware/CRecordDispatcher.h"
#include "protocol/RunErrors.h"

namespace cli {

using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

// What differs between the file's pages and those received; empty if none.
std::vector<std::string> differences(const CRecordDispatcher& image, const sim::SimReport& report)
{
    std::vector<std::string> found;
    const int expected = protocol::uploadPageCount(&image);
    if (static_cast<std::size_t>(expected) != report.pages.size()) {
        found.push_back("the file has " + pagesText(expected) + ", the instrument received " +
                        std::to_string(report.pages.size()));
    }
    for (int i = 0; i < expected && static_cast<std::size_t>(i) < report.pages.size(); ++i) {
        const DataBlock& page = *image.getBlock(2, i);
        const auto& got = report.pages[static_cast<std::size_t>(i)];
        std::vector<std::uint8_t> data(page.data.get(), page.data.get() + page.length);
        if (got.page != pageNumberOf(page) || got.data != data) {
            found.push_back("page " + std::to_string(i + 1) + " (number " +
                            std::to_string(pageNumberOf(page)) + ") arrived as number " +
                            std::to_string(got.page) +
                            (got.data == data ? " with the right data" : " with other data"));
        }
    }
    if (!report.completed) {
        found.push_back("the instrument did not receive the closing sequence");
    }
    for (const auto& v : report.violations) {
        found.push_back(v);
    }
    return found;
}

}  // namespace

int verifySimulatedUpload(const CRecordDispatcher& image, const sim::SimReport& report,
                          const PortResult& run, bool json)
{
    if (run.failure) {
        return run.exitCode();  // already reported; nothing to verify
    }
    auto found = differences(image, report);
    if (json) {
        std::cout << jsonText(nlohmann::json{{"event", "verify"},
                                             {"ok", found.empty()},
                                             {"pages", report.pages.size()},
                                             {"timing", report.timing},
                                             {"differences", found}})
                  << std::endl;
    }
    if (found.empty()) {
        return EXIT_DONE;
    }
    std::cerr << "tarnel-cli upload: the simulated instrument did not receive the file as it is:\n";
    for (const auto& text : found) {
        std::cerr << "  " << text << '\n';
    }
    return EXIT_INSTRUMENT_ERROR;
}

}  // namespace cli
