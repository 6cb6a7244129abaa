#include <charconv>
#include <climits>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/firmware/FirmwareSummary.h"
#include "cli/station/PortWatcher.h"
#include "cli/station/Station.h"
#include "cli/station/StationDisplay.h"
#include "cli/station/StationSystem.h"
#include "cli/upload/SendOptions.h"
#include "cli/upload/Sha256.h"
#include "cli/upload/UploadLog.h"
#include "firmware/CTextError.h"
#include "firmware/ReadWholeFile.h"
#include "transport/ByIdNames.h"

namespace cli {

namespace {

struct StationCommandOptions {
    std::string file;
    std::string watch;
    bool watchGiven = false;  // else the by-id folder
    int settleMs = 500;
    int count = 0;
    bool json = false;
    bool strict = false;
    std::string log;
};

// A whole number from `least` to INT_MAX, said so when it is not (CLI11's
// own ranges would print the largest double in full).
CLI::Validator wholeNumberFrom(int least)
{
    const std::string range = std::to_string(least) + " to " + std::to_string(INT_MAX);
    return CLI::Validator(
        [least, range](std::string& text) -> std::string {
            int value = 0;
            const char* end = text.data() + text.size();
            const auto [at, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc() && at == end && value >= least) {
                return {};
            }
            return "must be a whole number from " + range + ", not " + text;
        },
        range);
}

// Why the file is no longer the one checked (its bytes hashed to
// `checkedHash`); nothing while it is. Nothing of it is sent then: an old
// firmware must not go out for a new one, nor a file unchecked.
std::optional<UploadFailure> fileChangedSince(const std::string& file,
                                              const std::string& checkedHash)
{
    auto unreadable = [&](const std::string& why) {
        return UploadFailure{0, 0, file + " can no longer be read (" + why + "); nothing was sent",
                             EXIT_FILE_ERROR, firmware::CFileOpenError::kText};
    };
    try {
        const auto text = firmware::readWholeFile(file);
        if (sha256Hex(std::string_view(text->m_text.get(), text->m_textSize)) == checkedHash) {
            return std::nullopt;
        }
    } catch (const firmware::CTextError& e) {
        return unreadable(e.detail().empty() ? e.what() : e.detail());
    } catch (const std::exception& e) {
        return unreadable(e.what());
    }
    return UploadFailure{0, 0,
                         file +
                             " has changed since the station started; nothing was sent (start the "
                             "station again for the new file)",
                         EXIT_FILE_ERROR};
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
    // The default folder comes and goes with the adapters; one named is
    // meant to be there.
    const std::string folder = options.watchGiven ? options.watch : transport::byIdFolder();
    if (options.watchGiven) {
        std::error_code ec;
        const auto status = std::filesystem::status(folder, ec);
        if (!std::filesystem::exists(status)) {
            const bool missing = !ec || ec == std::errc::no_such_file_or_directory;
            return usageError("--watch " + folder + ": " +
                              (missing ? std::string("no such folder") : ec.message()));
        }
        if (!std::filesystem::is_directory(status)) {
            return usageError("--watch " + folder + ": not a folder");
        }
    }
    // Read once: these bytes are what is checked, logged and sent. The file
    // is checked before the station starts: what can be said of it is said
    // once, and nothing is sent from a file that fails.
    const FirmwareSummary firmware = readFirmwareToSend(options.file);
    if (const int checked = checkFirmwareToSend(firmware, "station", options.strict);
        checked != EXIT_DONE) {
        return checked;
    }
    const std::string checkedHash = sha256Hex(firmware.bytes);

    // Claimed before the log is touched: a second station on the folder
    // leaves no trace.
    std::unique_ptr<IPortWatcher> watcher;
    try {
        watcher = makePortWatcher(folder);
    } catch (const std::exception& e) {
        std::cerr << "tarnel-cli station: " << e.what() << '\n';
        return EXIT_PORT_ERROR;
    }
    std::unique_ptr<CUploadLog> log;
    try {
        log = openLogOption(options.log, firmware);
    } catch (const std::exception& e) {
        return usageError(e.what());
    }

    countStopRequests();
    const bool bars = !options.json && standardOutputIsTerminal();
    auto display = makeDisplay(options.json);

    auto upload = [&](const std::string& name, const std::string& path,
                      const std::atomic<bool>& interrupted) {
        // The link's name is its by-id name, in whatever folder is watched.
        const PortResult result = loggedUpload(
            log.get(), name, path,
            [&] {
                // What was checked is what is sent.
                if (auto changed = fileChangedSince(options.file, checkedHash)) {
                    PortResult refused;
                    refused.port = name;
                    refused.failure = std::move(changed);
                    display->onFailure(name, *refused.failure);
                    return refused;
                }
                return uploadToPort(name, path, options.file, firmware.bytes, *display, nullptr,
                                    interrupted);
            },
            name);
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
    CStation station(*watcher, *display, upload, stationOptions, platform::systemClock());
    const int exitCode = station.run(stopRequests());
    display.reset();
    return exitCode;
}

}  // namespace

void addStationCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    auto options = std::make_shared<StationCommandOptions>();
    CLI::App* sub =
        addSendCommand(app, "station", "Program every instrument that is plugged in, until stopped",
                       options->file);
    CLI::Option* watch =
        sub->add_option("--watch", options->watch,
                        "folder of port links to watch, by one station at a time (default " +
                            transport::byIdFolder() + ")")
            ->type_name("DIR");
    sub->add_option("--settle", options->settleMs,
                    "ms a new port must have been there before its upload starts (default 500)")
        ->type_name("MS")
        ->check(wholeNumberFrom(0));
    sub->add_option("--count", options->count, "stop after this many successful uploads")
        ->type_name("N")
        ->check(wholeNumberFrom(1));
    addJsonAndStrictFlags(*sub, options->json, options->strict);
    addLogOption(*sub, options->log);
    sub->footer(
        "Each instrument is programmed once per appearance: unplug it and plug it in to program\n"
        "it again (also after a failure). Ctrl-C: no new uploads, the running ones finish; a\n"
        "second Ctrl-C interrupts them. Exit codes: " +
        exitText(EXIT_DONE) + " every upload done, " + exitText(EXIT_USAGE) + " usage error, " +
        exitText(EXIT_FILE_ERROR) + " file\nerror, " + exitText(EXIT_PORT_ERROR) +
        " the folder cannot be watched (or another station watches it); else the highest\n"
        "code of an upload (see upload; " +
        exitText(EXIT_LOG_ERROR) + ": its record could not be written to the log).");
    commands.push_back({sub, [options, watch, &app] {
                            options->watchGiven = watch->count() > 0;
                            return runStation(*options, app.help());
                        }});
}

}  // namespace cli
