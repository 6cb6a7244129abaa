#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Interrupts.h"
#include "cli/display/TerminalWidth.h"
#include "cli/display/UploadProgress.h"
#include "cli/firmware/FirmwareSummary.h"
#include "cli/ports/PortNotes.h"
#include "cli/upload/SendOptions.h"
#include "cli/upload/SimulatedInstrument.h"
#include "cli/upload/UploadLog.h"
#include "cli/upload/UploadPort.h"
#include "cli/upload/UploadTrace.h"
#include "cli/upload/UploadVerify.h"
#include "transport/PortNames.h"

namespace cli {

namespace {

// Ends the simulated instrument's session and compares what it received with
// the image; a difference fails an upload that went through.
void checkAgainstSimulator(sim::CInstrumentSim& simulator, const firmware::CRecordDispatcher& image,
                           PortResult& run, bool json)
{
    simulator.join();
    if (verifySimulatedUpload(image, simulator.report(), run, json) != EXIT_DONE && !run.failure) {
        run.failure =
            UploadFailure{0, 0, "The simulated instrument did not receive the file as it is.",
                          EXIT_INSTRUMENT_ERROR};
    }
}

struct UploadOptions {
    std::string file;
    std::vector<std::string> ports;
    bool json = false;
    bool simulate = false;
    bool noWire = false;  // the simulator's pauses as the bytes arrive
    bool strict = false;
    std::string trace;
    std::string log;
};

std::atomic<bool> g_interrupted{false};

std::unique_ptr<IUploadObserver> makeObserver(bool json)
{
    if (json) {
        return makeJsonEvents(std::cout);
    }
    return canDrawInPlace(1) ? makeProgressBars(std::cout, 1) : makeProgressLines(std::cout);
}

// Done lines on standard output (not with --json, which keeps it for the
// events), failures always on standard error.
void printSummary(const std::vector<PortResult>& results, bool json)
{
    for (const auto& r : results) {
        std::string name = r.port;
        if (!r.device.empty() && r.device != r.port) {
            name += " (" + r.device + ")";
        }
        if (!r.failure) {
            if (json) {
                continue;
            }
            std::cout << name << ": Done - disconnect instrument. " << pagesText(r.pagesSent)
                      << " sent\n";
            continue;
        }
        std::cerr << "tarnel-cli upload: " << name << ": " << failureLine(*r.failure, r.port);
        if (r.pagesSent > 0) {
            std::cerr << " after " << r.pagesSent << " of " << pagesText(r.pages);
        }
        std::cerr << '\n';
    }
}

// "com1" is COM1 (names on the home platform ignore letter case); any other
// name stays as it is.
std::string portName(const std::string& name)
{
    if (const int n = transport::comNameNumber(name); n != 0) {
        return "COM" + std::to_string(n);
    }
    return name;
}

// A second name of a port already named, as a message; empty when none.
std::string portNamedTwice(const std::vector<std::string>& ports)
{
    std::map<std::string, std::string> named;  // device -> first name of it
    for (const auto& port : ports) {
        const std::string device = deviceOf(port);
        const auto [first, added] = named.emplace(device, port);
        if (added) {
            continue;
        }
        if (first->second == port) {
            return "a port is named twice: " + port;
        }
        return "a port is named twice: " + first->second + " and " + port + " are both " + device;
    }
    return {};
}

// What is wrong with the options and the ports named, for the usage
// message; empty when nothing. `ports` gets the names as they are opened.
std::string optionsError(const UploadOptions& options, std::vector<std::string>& ports)
{
    if (options.simulate == !options.ports.empty()) {
        return "name the instrument's port with --port, or use --simulate";
    }
    if (options.noWire && !options.simulate) {
        return "--no-wire goes with --simulate";
    }
    for (const auto& port : options.ports) {
        if (std::string error = transport::portNameError(port); !error.empty()) {
            return error;
        }
    }
    for (const auto& port : options.ports) {
        ports.push_back(portName(port));
    }
    return portNamedTwice(ports);
}

// The built-in instrument, started; none, with the reason said, when it
// cannot start.
std::unique_ptr<CSimulatedInstrument> startSimulator(const UploadOptions& options,
                                                     CUploadTrace* trace)
{
    std::unique_ptr<CSimulatedInstrument> instrument;
    try {
        sim::SimOptions simOptions;
        simOptions.wire = !options.noWire;
        instrument = std::make_unique<CSimulatedInstrument>(simOptions);
    } catch (const std::exception& e) {
        std::cerr << "tarnel-cli upload: cannot start the simulator: " << e.what() << '\n';
        return nullptr;
    }
    instrument->simulator().start();
    if (trace) {
        trace->note("simulator", sim::timingText(instrument->simulator().report()));
    }
    return instrument;
}

// One run a port, all at once, then the summary; the exit code of the worst.
int uploadToEach(const UploadOptions& options, const std::vector<std::string>& ports,
                 const std::vector<std::string>& labels, const FirmwareSummary& firmware,
                 CUploadLog* log, CUploadTrace* trace, CSimulatedInstrument* instrument)
{
    sim::CInstrumentSim* simulator = instrument ? &instrument->simulator() : nullptr;
    catchInterrupts(g_interrupted);
    auto observer = makeObserver(options.json);
    std::vector<PortResult> results(ports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        threads.emplace_back([&, i] {
            results[i] = loggedUpload(log, labels[i], ports[i], [&] {
                PortResult run =
                    uploadToPort(labels[i], ports[i], options.file, firmware.bytes, *observer,
                                 trace, g_interrupted, platform::systemClock(),
                                 instrument ? instrument->makePort() : nullptr);
                // What the simulated instrument received decides before
                // anything is called done, in the log too.
                if (simulator) {
                    checkAgainstSimulator(*simulator, *firmware.image, run, options.json);
                }
                return run;
            });
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    printSummary(results, options.json);
    if (simulator && !results.front().failure && !options.json) {
        const sim::SimReport report = simulator->report();
        std::cout << "verified: " << pagesText(static_cast<int>(report.pages.size())) << " ("
                  << sim::timingText(report) << ")\n";
    }

    int exitCode = EXIT_DONE;
    for (const auto& r : results) {
        exitCode = std::max(exitCode, r.exitCode());
    }
    return exitCode;
}

int runUpload(const UploadOptions& options, const std::string& usage)
{
    ignoreBrokenPipes();
    auto usageError = [&](const std::string& text) {
        std::cerr << "tarnel-cli upload: " << text << '\n' << usage;
        return EXIT_USAGE;
    };
    std::vector<std::string> ports;
    if (const std::string error = optionsError(options, ports); !error.empty()) {
        return usageError(error);
    }
    // A COM name that only counts devices can name another one tomorrow:
    // which it is comes first.
    for (const auto& port : ports) {
        if (const std::string note = nthDeviceNote(port); !note.empty()) {
            std::cerr << "tarnel-cli upload: " << note << '\n';
        }
    }

    // From here on the bytes read are what is checked, logged and sent.
    FirmwareSummary firmware = readFirmwareToSend(options.file);
    if (const int code = checkFirmwareToSend(firmware, "upload", options.strict);
        code != EXIT_DONE) {
        return code;
    }

    std::unique_ptr<CUploadTrace> trace;
    if (!options.trace.empty()) {
        try {
            trace = std::make_unique<CUploadTrace>(options.trace);
        } catch (const std::exception& e) {
            return usageError(e.what());
        }
    }
    std::unique_ptr<CUploadLog> log;
    try {
        log = openLogOption(options.log, firmware);
    } catch (const std::exception& e) {
        return usageError(e.what());
    }

    std::unique_ptr<CSimulatedInstrument> instrument;
    std::vector<std::string> labels = ports;
    if (options.simulate) {
        instrument = startSimulator(options, trace.get());
        if (!instrument) {
            return EXIT_PORT_ERROR;
        }
        ports = {instrument->portPath()};
        labels = {"simulator"};
    }
    return uploadToEach(options, ports, labels, firmware, log.get(), trace.get(), instrument.get());
}

}  // namespace

void addUploadCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    auto options = std::make_shared<UploadOptions>();
    CLI::App* sub = addSendCommand(
        app, "upload", "Upload a firmware file to one or more instruments", options->file);
    sub->add_option(
        "--port", options->ports,
        "port of an instrument: COM1..COM10, a by-id name or a device path; repeat to program "
        "several at once");
    sub->add_flag("--simulate", options->simulate,
                  "upload into a built-in simulated instrument and check what it received");
    sub->add_flag("--no-wire", options->noWire,
                  "with --simulate: measure the pauses as the bytes arrive, not on the wire at "
                  "the line's rate");
    addJsonAndStrictFlags(*sub, options->json, options->strict);
    sub->add_option("--trace", options->trace,
                    "write every byte sent and received, with timestamps, to FILE");
    addLogOption(*sub, options->log);
    sub->footer(
        "Exit codes: " + exitText(EXIT_DONE) + " every port done, " + exitText(EXIT_USAGE) +
        " usage error, " + exitText(EXIT_FILE_ERROR) + " file error, " + exitText(EXIT_PORT_ERROR) +
        " a port could not be opened\nor set up, " + exitText(EXIT_INSTRUMENT_ERROR) +
        " an instrument failed (no answer, short write, line gone), " + exitText(EXIT_LOG_ERROR) +
        " an upload's\nrecord could not be written to the log, " + exitText(EXIT_INTERRUPTED) +
        " interrupted (" + std::string(interruptNames()) + "); with several ports the highest.");
    // The usage text of the parsed command line, as a parse error prints it.
    commands.push_back({sub, [options, &app] { return runUpload(*options, app.help()); }});
}

}  // namespace cli
