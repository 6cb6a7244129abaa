#pragma once

#include <functional>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/ExitCode.h"

namespace cli {

// A subcommand and what runs it once the command line has been parsed.
struct CliCommand {
    CLI::App* sub = nullptr;
    std::function<int()> run;
};

// Each adds its subcommand(s) to the application.
void addInfoCommand(CLI::App& app, std::vector<CliCommand>& commands);
void addImageCommand(CLI::App& app, std::vector<CliCommand>& commands);
void addUploadCommand(CLI::App& app, std::vector<CliCommand>& commands);
void addPortsCommand(CLI::App& app, std::vector<CliCommand>& commands);
void addCipherCommands(CLI::App& app, std::vector<CliCommand>& commands);  // encipher, decipher
// Linux only (a folder watched with inotify).
void addStationCommand(CLI::App& app, std::vector<CliCommand>& commands);

}  // namespace cli
