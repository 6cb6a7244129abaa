#pragma once

#include <functional>
#include <vector>

#include <CLI/CLI.hpp>

// Exit codes of tarnel-cli.
enum ExitCode : int {
    EXIT_DONE = 0,
    EXIT_USAGE = 2,
    EXIT_FILE_ERROR = 3,
    EXIT_PORT_ERROR = 4,
    EXIT_INSTRUMENT_ERROR = 5,
};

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
