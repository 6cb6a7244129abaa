// tarnel-sim: a simulated instrument boot loader on a pseudo-terminal.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "sim/CInstrumentSim.h"

namespace {

std::atomic<sim::CInstrumentSim*> g_sim{nullptr};  // for the signal handler

void onSignal(int)
{
    if (auto* instrument = g_sim.load()) {
        instrument->stop();  // a write to a pipe: safe in a handler
    }
}

// A symlink to the slave, replacing only an older symlink, never a file.
bool makeLink(const std::string& link, const std::string& target)
{
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::cerr << "tarnel-sim: " << link
                      << " exists and is not a symbolic link; not replaced\n";
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::cerr << "tarnel-sim: cannot create " << link << ": " << std::strerror(errno) << '\n';
        return false;
    }
    return true;
}

// Only our own link: the name may have been taken over meanwhile.
void removeLink(const std::string& link, const std::string& target)
{
    char buffer[512];
    ssize_t n = link.empty() ? -1 : ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target) {
        ::unlink(link.c_str());
    }
}

// Written beside the target and renamed, so a reader never sees half a file.
bool writeReport(const std::string& path, const sim::SimReport& report)
{
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp);
        out << sim::toJson(report).dump(2) << '\n';
        if (!out) {
            std::cerr << "tarnel-sim: cannot write " << temp << '\n';
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "tarnel-sim: cannot write " << path << ": " << std::strerror(errno) << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{
        "tarnel-sim: a Kora instrument's boot loader on a pseudo-terminal.\n"
        "Prints the port's path, takes one upload session (until the host closes the port),\n"
        "checks the order of every byte and the length of every pause (on the wire: from the end\n"
        "of one byte at the line's rate to the start of the next), and exits 0 when the\n"
        "transfer was completed without a breach of the protocol, 1 otherwise."};
    sim::SimOptions options;
    std::string out;
    std::string link;
    std::string answer;
    app.add_option("--out", out, "write what arrived as JSON to this file");
    app.add_option("--link", link, "make a symbolic link with this name to the port");
    app.add_flag("--silent", options.silent, "never answer the wake-up");
    app.add_option("--answer", answer, "answer with this byte (hex) instead of B0");
    app.add_option("--answer-delay", options.answerDelayMs,
                   "answer this many ms after the wake-up");
    app.add_option("--noise", options.noise, "send this many garbage bytes before the answer");
    app.add_option("--hangup-after-pages", options.hangupAfterPages,
                   "close the line after this many pages, as an unplugged adapter does");
    app.add_option("--tolerance", options.toleranceMs,
                   "ms by which a pause may fall short (default 10)");
    app.add_option("--patience", options.patienceMs,
                   "give up on a pause longer than required by more than this many ms");
    bool noWire = false;
    app.add_flag("--no-wire", noWire,
                 "measure each pause between the times the bytes arrive, not between the end of "
                 "one byte on the wire and the start of the next at the line's rate");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;  // --help is no error
    }

    if (app.count("--answer") > 0) {
        const bool hex = !answer.empty() && answer.size() <= 2 &&
                         answer.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex) {
            std::cerr << "tarnel-sim: --answer takes one byte in hex, e.g. B1\n";
            return 2;
        }
        unsigned long value = std::strtoul(answer.c_str(), nullptr, 16);
        options.answer = static_cast<std::uint8_t>(value);
    }

    options.wire = !noWire;
    try {
        sim::CInstrumentSim instrument(platform::systemClock(), options);
        if (!link.empty() && !makeLink(link, instrument.slavePath())) {
            return 2;
        }
        g_sim = &instrument;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);

        std::cout << instrument.slavePath() << std::endl;
        instrument.run();
        g_sim = nullptr;

        sim::SimReport report = instrument.report();
        removeLink(link, instrument.slavePath());
        if (!out.empty() && !writeReport(out, report)) {
            return 2;
        }
        std::cerr << "tarnel-sim: " << report.pages.size() << " pages, "
                  << (report.completed ? "completed" : "not completed") << ", "
                  << report.violations.size() << " violations (" << sim::timingText(report)
                  << ")\n";
        for (const auto& text : report.violations) {
            std::cerr << "  " << text << '\n';
        }
        return report.completed && report.violations.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tarnel-sim: " << e.what() << '\n';
        return 2;
    }
}
