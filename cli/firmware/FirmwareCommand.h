#pragma once

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "cli/firmware/FirmwareSummary.h"

namespace cli {

// What a command that reads one firmware file shows of it.
struct FirmwareView {
    std::function<nlohmann::ordered_json(const FirmwareSummary&)> json;
    int jsonIndent = -1;  // as nlohmann::json::dump takes it
    std::function<void(const FirmwareSummary&)> text;
};

// Adds a subcommand `name FILE [--json]` that reads the file as the desktop
// tool does and shows it: the JSON object (also when the file could not be
// used) or the text, and for a file that could not be used the reason on
// standard error with exit status 3.
void addFirmwareCommand(CLI::App& app, std::vector<CliCommand>& commands, const char* name,
                        const char* description, FirmwareView view);

}  // namespace cli
