#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/firmware/FirmwareCommand.h"
#include "cli/firmware/FirmwareSummary.h"
#include "platform/TextFormat.h"

namespace cli {

using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

nlohmann::ordered_json blocksOf(const CRecordDispatcher* image, int type)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (image == nullptr) {
        return list;
    }
    for (int i = 0; const DataBlock* block = image->getBlock(type, i); ++i) {
        list.push_back({{"address", pageNumberOf(*block)},
                        {"data", platform::hexText(block->data.get(),
                                                   static_cast<std::size_t>(block->length))}});
    }
    return list;
}

nlohmann::ordered_json imageJson(const FirmwareSummary& s)
{
    nlohmann::ordered_json j = fileJsonOf(s);
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    if (s.image) {
        for (int i = 0; const DataBlock* page = s.image->getBlock(2, i); ++i) {
            pages.push_back({{"page", pageNumberOf(*page)},
                             {"records", page->recordCount},
                             {"data", platform::hexText(page->data.get(),
                                                        static_cast<std::size_t>(page->length))}});
        }
    }
    j["pages"] = std::move(pages);
    j["blocks"] = {{"0", blocksOf(s.image.get(), 0)},
                   {"1", blocksOf(s.image.get(), 1)},
                   {"9", blocksOf(s.image.get(), 9)}};
    return j;
}

// Without --json: one line per page in upload order.
void printImage(const FirmwareSummary& s)
{
    for (int i = 0; const DataBlock* page = s.image->getBlock(2, i); ++i) {
        std::printf(
            "page 0x%04X  %3d records  %s\n", pageNumberOf(*page), page->recordCount,
            platform::hexText(page->data.get(), static_cast<std::size_t>(page->length)).c_str());
    }
}

}  // namespace

void addImageCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    addFirmwareCommand(app, commands, "image",
                       "Print the memory image exactly as an upload sends it",
                       {imageJson, -1, printImage});
}

}  // namespace cli
