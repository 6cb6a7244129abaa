#pragma once

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace cli {

struct FirmwareSummary;
class CUploadLog;

// What the commands that send a firmware file (upload, station) share: the
// options they both take, and what is done with the file and the log before
// the first port is opened.

// The subcommand `name` of `app`, with its FILE.
CLI::App* addSendCommand(CLI::App& app, const std::string& name, const std::string& description,
                         std::string& file);
// --json and --strict.
void addJsonAndStrictFlags(CLI::App& command, bool& json, bool& strict);
// --log LOGFILE.
void addLogOption(CLI::App& command, std::string& log);

// The checks of the file read to be sent, before anything is: what is wrong
// with it on standard error as "tarnel-cli <command>: ...", its warnings as
// checkBeforeUpload says them. EXIT_DONE to go on, else the exit code.
int checkFirmwareToSend(const FirmwareSummary& firmware, const std::string& command, bool strict);

// The log of --log (`path`; none when empty) for the uploads of `firmware`;
// throws std::runtime_error when it cannot be opened.
std::unique_ptr<CUploadLog> openLogOption(const std::string& path, const FirmwareSummary& firmware);

}  // namespace cli
