#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "cli/Commands.h"
#include "cli/FirmwareSummary.h"
#include "cli/UploadPort.h"
#include "cli/UploadProgress.h"
#include "cli/UploadTrace.h"
#include "cli/UploadVerify.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"
#include "sim/CInstrumentSim.h"

namespace {

struct UploadOptions {
    std::string file;
    std::vector<std::string> ports;
    bool json = false;
    bool simulate = false;
    std::string trace;
};

std::atomic<bool> g_interrupted{false};

void onInterrupt(int)
{
    g_interrupted.store(true);
}

// Ctrl-C, SIGTERM and the terminal's hang-up stop every port at its next
// byte; the runs then release their ports and the exit status is 130.
void catchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// A reader of standard output that has gone (`| head`) must not end a
// transfer half-way: the failed write sets the stream's error state, which
// silences what is written after it, and the upload runs on.
void ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

std::unique_ptr<IUploadObserver> makeObserver(bool json)
{
    if (json) {
        return makeJsonEvents(std::cout);
    }
    return isatty(STDOUT_FILENO) ? makeProgressBars(std::cout, STDOUT_FILENO)
                                 : makeProgressLines(std::cout);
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
            std::cout << name << ": Done - disconnect instrument. " << r.pagesSent
                      << " pages sent\n";
            continue;
        }
        std::cerr << "tarnel-cli upload: " << name << ": " << failureText(*r.failure);
        if (r.failure->id != 0 && !r.failure->detail.empty()) {
            std::cerr << " (" << r.failure->detail << ")";
        }
        if (r.pagesSent > 0) {
            std::cerr << " after " << r.pagesSent << " of " << r.pages << " pages";
        }
        std::cerr << '\n';
    }
}

int runUpload(const UploadOptions& options)
{
    ignoreBrokenPipes();
    if (options.simulate == !options.ports.empty()) {
        std::cerr
            << "tarnel-cli upload: name the instrument's port with --port, or use --simulate\n";
        return EXIT_USAGE;
    }
    if (std::set<std::string>(options.ports.begin(), options.ports.end()).size() !=
        options.ports.size()) {
        std::cerr << "tarnel-cli upload: a port is named twice\n";
        return EXIT_USAGE;
    }

    FirmwareSummary firmware = readFirmware(options.file);
    if (!firmware.ok()) {
        std::cerr << "tarnel-cli upload: " << errorLine(firmware) << '\n';
        return EXIT_FILE_ERROR;
    }
    if (!firmware.image || firmware.image->blockCount(2) == 0) {
        std::cerr << "tarnel-cli upload: " << options.file << ": "
                  << res::loadString(res::IDS_NO_PAGES) << '\n';
        return EXIT_FILE_ERROR;
    }

    std::unique_ptr<CUploadTrace> trace;
    if (!options.trace.empty()) {
        try {
            trace = std::make_unique<CUploadTrace>(options.trace);
        } catch (const std::exception& e) {
            std::cerr << "tarnel-cli upload: " << e.what() << '\n';
            return EXIT_USAGE;
        }
    }

    // The file has been read once already; the documents of the ports read
    // it again without a word (what they could say has been said above).
    platform::setMessageBoxHandler(
        [](const std::string&, const std::string&, unsigned) { return platform::IDOK; });

    std::unique_ptr<sim::CInstrumentSim> simulator;
    std::vector<std::string> ports = options.ports;
    std::vector<std::string> labels = options.ports;
    if (options.simulate) {
        try {
            simulator =
                std::make_unique<sim::CInstrumentSim>(platform::systemClock(), sim::SimOptions{});
        } catch (const std::exception& e) {
            std::cerr << "tarnel-cli upload: cannot start the simulator: " << e.what() << '\n';
            return EXIT_PORT_ERROR;
        }
        simulator->start();
        ports = {simulator->slavePath()};
        labels = {"simulator"};
    }

    catchInterrupts();
    auto observer = makeObserver(options.json);
    std::vector<PortResult> results(ports.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        threads.emplace_back([&, i] {
            results[i] = uploadToPort(labels[i], ports[i], options.file, *observer, trace.get(),
                                      g_interrupted);
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // What the simulated instrument received decides before anything is
    // called done.
    if (simulator) {
        simulator->join();
        PortResult& run = results.front();
        if (verifySimulatedUpload(*firmware.image, simulator->report(), run, options.json) !=
                EXIT_DONE &&
            !run.failure) {
            run.failure =
                UploadFailure{0, 0, "The simulated instrument did not receive the file as it is.",
                              EXIT_INSTRUMENT_ERROR};
        }
    }
    printSummary(results, options.json);
    if (simulator && !results.front().failure && !options.json) {
        std::cout << "verified: " << simulator->report().pages.size() << " pages\n";
    }

    int exitCode = EXIT_DONE;
    for (const auto& r : results) {
        exitCode = std::max(exitCode, r.exitCode());
    }
    return exitCode;
}

}  // namespace

void addUploadCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    auto options = std::make_shared<UploadOptions>();
    CLI::App* sub =
        app.add_subcommand("upload", "Upload a firmware file to one or more instruments");
    sub->add_option("FILE", options->file, "firmware file (.mot or .moc)")->required();
    sub->add_option(
        "--port", options->ports,
        "port of an instrument: COM1..COM10 or a device path; repeat to program several at once");
    sub->add_flag("--simulate", options->simulate,
                  "upload into a built-in simulated instrument and check what it received");
    sub->add_flag("--json", options->json, "one JSON event per line on standard output");
    sub->add_option("--trace", options->trace,
                    "write every byte sent and received, with timestamps, to FILE");
    sub->footer(
        "Exit codes: 0 every port done, 3 file error, 4 a port could not be opened or set up,\n"
        "5 an instrument failed (no answer, short write, line gone); with several ports the "
        "highest.");
    commands.push_back({sub, [options] { return runUpload(*options); }});
}
