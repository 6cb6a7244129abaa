#include "cli/upload/SendOptions.h"

#include <iostream>

#include "cli/ExitCode.h"
#include "cli/firmware/FirmwareSummary.h"
#include "cli/upload/UploadChecks.h"
#include "cli/upload/UploadLog.h"
#include "protocol/Messages.h"
#include "protocol/RunErrors.h"

namespace cli {

CLI::App* addSendCommand(CLI::App& app, const std::string& name, const std::string& description,
                         std::string& file)
{
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("FILE", file, "firmware file (.mot or .moc)")->required();
    return sub;
}

void addJsonAndStrictFlags(CLI::App& command, bool& json, bool& strict)
{
    command.add_flag("--json", json, "one JSON event per line on standard output");
    command.add_flag(
        "--strict", strict,
        "refuse a file with warnings: exit " + exitText(EXIT_FILE_ERROR) + ", nothing sent");
}

void addLogOption(CLI::App& command, std::string& log)
{
    command
        .add_option(
            "--log", log,
            "append one JSON record per upload (file, its SHA-256, port, result) to LOGFILE")
        ->type_name("LOGFILE");
}

int checkFirmwareToSend(const FirmwareSummary& firmware, const std::string& command, bool strict)
{
    if (!firmware.ok()) {
        std::cerr << "tarnel-cli " << command << ": " << errorLine(firmware) << '\n';
        return EXIT_FILE_ERROR;
    }
    if (protocol::uploadPageCount(firmware.image.get()) == 0) {
        std::cerr << "tarnel-cli " << command << ": " << firmware.path << ": "
                  << protocol::messages::messageText(protocol::messages::IDS_NO_PAGES) << '\n';
        return EXIT_FILE_ERROR;
    }
    return checkBeforeUpload(firmware.path, firmware.bytes, command, strict, std::cerr);
}

std::unique_ptr<CUploadLog> openLogOption(const std::string& path, const FirmwareSummary& firmware)
{
    if (path.empty()) {
        return nullptr;
    }
    return openUploadLog(path, firmware.path, firmware.bytes,
                         protocol::uploadPageCount(firmware.image.get()));
}

}  // namespace cli
