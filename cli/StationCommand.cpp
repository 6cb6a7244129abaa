#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/FirmwareSummary.h"
#include "cli/PortWatcher.h"
#include "cli/Sha256.h"
#include "cli/Station.h"
#include "cli/StationDisplay.h"
#include "cli/StationSystem.h"
#include "cli/UploadChecks.h"
#include "cli/UploadLog.h"
#include "firmware/ReadWholeFile.h"
#include "platform/MessageBox.h"
#include "protocol/Messages.h"

namespace cli {

namespace {

constexpr const char* kDefaultWatch = "/dev/serial/by-id";

struct StationCommandOptions {
    std::string file;
    std::string watch = kDefaultWatch;
    int settleMs = 500;
    int count = 0;
    bool json = false;
    bool strict = false;
    std::string log;
};

// The hash of the file's bytes now; empty when it cannot be read.
std::string currentHash(const std::string& file)
{
    try {
        const auto text = firmware::readWholeFile(file);
        return sha256Hex(std::string_view(text->m_text.get(), text->m_textSize));
    } catch (const std::exception&) {
        return {};
    }
}

// The file is checked before the station starts: what can be said of it is
// said once, and nothing is sent from a file that fails.
int checkFirmware(const FirmwareSummary& firmware, bool strict)
{
    if (!firmware.ok()) {
        std::cerr << "tarnel-cli station: " << errorLine(firmware) << '\n';
        return EXIT_FILE_ERROR;
    }
    if (!firmware.image || firmware.image->blockCount(2) == 0) {
        std::cerr << "tarnel-cli station: " << firmware.path << ": "
                  << protocol::messages::messageText(protocol::messages::IDS_NO_PAGES) << '\n';
        return EXIT_FILE_ERROR;
    }
    return checkBeforeUpload(firmware.path, firmware.bytes, "station", strict, std::cerr);
}

std::unique_ptr<IStationObserver> makeDisplay(bool json)
{
    if (json) {
        return makeStationJson(std::cout);
    }
    return standardOutputIsTerminal() ? makeStationBars(std::cout, standardOutputDescriptor())
                                      : makeStationLines(std::cout);
}

int runStation(const StationCommandOptions& options, const std::string& usage)
{
    auto usageError = [&](const std::string& text) {
        std::cerr << "tarnel-cli station: " << text << '\n' << usage;
        return EXIT_USAGE;
    };
    if (const std::string why = portWatchUnavailable(); !why.empty()) {
        return usageError(why);
    }
    std::error_code ec;
    // The default folder comes and goes with the adapters; one named is
    // meant to be there.
    if (options.watch != kDefaultWatch && !std::filesystem::is_directory(options.watch, ec)) {
        return usageError("--watch " + options.watch + ": no such folder");
    }
    // Read once: these bytes are what is checked, logged and sent.
    const FirmwareSummary firmware = readFirmwareToSend(options.file);
    if (const int checked = checkFirmware(firmware, options.strict); checked != EXIT_DONE) {
        return checked;
    }
    const std::string checkedHash = sha256Hex(firmware.bytes);

    std::unique_ptr<CUploadLog> log;
    if (!options.log.empty()) {
        try {
            log = openUploadLog(options.log, options.file, firmware.bytes,
                                static_cast<int>(firmware.image->blockCount(2)));
        } catch (const std::exception& e) {
            return usageError(e.what());
        }
    }
    std::unique_ptr<IPortWatcher> watcher;
    try {
        watcher = makePortWatcher(options.watch);
    } catch (const std::exception& e) {
        std::cerr << "tarnel-cli station: " << e.what() << '\n';
        return EXIT_PORT_ERROR;
    }

    // The ports' documents read the bytes read above without a word.
    platform::setMessageBoxHandler(
        [](const std::string&, const std::string&, unsigned) { return platform::IDOK; });
    countStopRequests();
    const bool bars = !options.json && standardOutputIsTerminal();
    auto display = makeDisplay(options.json);

    auto upload = [&](const std::string& name, const std::string& path,
                      const std::atomic<bool>& interrupted) {
        const PortResult result = loggedUpload(log.get(), name, path, [&] {
            // What was checked is what is sent; a file changed since is
            // not sent at all, lest an old firmware go out for the new.
            if (currentHash(options.file) != checkedHash) {
                PortResult refused;
                refused.port = name;
                refused.failure =
                    UploadFailure{0, 0,
                                  options.file +
                                      " has changed since the station started; nothing was sent "
                                      "(start the station again for the new file)",
                                  EXIT_FILE_ERROR};
                display->onFailure(name, *refused.failure);
                return refused;
            }
            return uploadToPort(name, path, options.file, firmware.bytes, *display, nullptr,
                                interrupted);
        });
        if (result.failure && !bars) {
            std::string line =
                "tarnel-cli station: " + name + ": " + failureLine(*result.failure, name);
            if (result.pagesSent > 0) {
                line +=
                    " after " + std::to_string(result.pagesSent) + " of " + pagesText(result.pages);
            }
            std::cerr << line + '\n' << std::flush;
        }
        return result;
    };

    StationOptions stationOptions;
    stationOptions.settle = std::chrono::milliseconds(options.settleMs);
    stationOptions.count = options.count;
    CStation station(*watcher, *display, upload, stationOptions);
    const int exitCode = station.run(stopRequests());
    display.reset();
    return exitCode;
}

}  // namespace

void addStationCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    auto options = std::make_shared<StationCommandOptions>();
    CLI::App* sub =
        app.add_subcommand("station", "Program every instrument that is plugged in, until stopped");
    sub->add_option("FILE", options->file, "firmware file (.mot or .moc)")->required();
    sub->add_option("--watch", options->watch,
                    "folder of port links to watch (default /dev/serial/by-id)")
        ->type_name("DIR");
    sub->add_option("--settle", options->settleMs,
                    "ms a new port must have been there before its upload starts (default 500)")
        ->type_name("MS")
        ->check(CLI::NonNegativeNumber);
    sub->add_option("--count", options->count, "stop after this many successful uploads")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    sub->add_flag("--json", options->json, "one JSON event per line on standard output");
    sub->add_flag("--strict", options->strict, "refuse a file with warnings: exit 3, nothing sent");
    sub->add_option(
           "--log", options->log,
           "append one JSON record per upload (file, its SHA-256, port, result) to LOGFILE")
        ->type_name("LOGFILE");
    sub->footer(
        "Each instrument is programmed once per appearance: unplug it and plug it in to program\n"
        "it again (also after a failure). Ctrl-C: no new uploads, the running ones finish; a\n"
        "second Ctrl-C interrupts them. Exit codes: 0 every upload done, 2 usage error, 3 file\n"
        "error, 4 the folder cannot be watched; else the highest code of an upload (see upload;\n"
        "6: its record could not be written to the log).");
    commands.push_back({sub, [options, &app] { return runStation(*options, app.help()); }});
}

}  // namespace cli
