// End-to-end uploads in real time: tarnel-cli against tarnel-sim over real
// pseudo-terminals. Each takes the protocol's own pauses (about 1 s to the
// answer check, 7.6 s for the example's five pages).
#include <algorithm>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/cli/CliRun.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Terminal.h"
#include "tests/support/WaitUntil.h"

using namespace clitest;
using testsupport::CProcess;
using testsupport::ProgramRun;
using namespace std::chrono_literals;

namespace {

// What a --trace file says.
struct Trace {
    std::size_t sent = 0;            // bytes
    bool answered = false;           // B0 received
    bool inOrder = true;             // timestamps never go back
    std::vector<std::string> notes;  // the texts of the '#' lines
};

Trace readTrace(const std::string& path)
{
    Trace trace;
    std::istringstream text(testsupport::readFile(path));
    long long last = -1;
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        long long us = 0;
        std::string port, direction;
        fields >> us >> port >> direction;
        trace.inOrder = trace.inOrder && us >= last;
        last = us;
        if (direction == "#") {
            std::string note;
            std::getline(fields >> std::ws, note);
            trace.notes.push_back(note);
            continue;
        }
        for (std::string byte; fields >> byte;) {
            trace.sent += direction == ">";
            trace.answered = trace.answered || (direction == "<" && byte == "B0");
        }
    }
    return trace;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Waits until the child's standard output has the text.
bool waitForOutput(CProcess& process, const std::string& text, std::chrono::milliseconds limit)
{
    const auto written = [&] { return process.out().find(text) != std::string::npos; };
    testsupport::waitUntil([&] { return written() || !process.running(); }, limit, 20ms);
    return written();
}

TEST(UploadE2E, GoodUploadDeliversTheFilesImageAndReportsDone)
{
    SimProcess sim = startSim();
    testsupport::TempDir dir;
    std::string tracePath = dir.file("trace.txt");
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", sim.port, "--trace", tracePath});
    nlohmann::json report = sim.report();

    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(cli.out.find("page 5/5"), std::string::npos) << cli.out;
    EXPECT_NE(cli.out.find("Done - disconnect instrument."), std::string::npos) << cli.out;
    EXPECT_EQ(sim.process->wait(0ms), 0) << sim.process->err();

    EXPECT_TRUE(report["completed"].get<bool>());
    // Measured on the wire: each pause from the end of a byte on the line.
    EXPECT_EQ(report["timing"], "wire");
    EXPECT_TRUE(report["violations"].empty()) << report["violations"].dump(1);
    EXPECT_EQ(report["lineSpeeds"], nlohmann::json::array({19200}));
    EXPECT_EQ(receivedPages(report), imagePages(exampleMot()));

    // The trace has every byte that went out, and the answer that came in.
    Trace trace = readTrace(tracePath);
    EXPECT_TRUE(trace.inOrder);
    EXPECT_EQ(trace.sent, 40u + 5u * 260u + 2u) << "connect, five packets with their 0x70, finish";
    EXPECT_TRUE(trace.answered);
}

struct FaultCase {
    const char* name;
    std::vector<std::string> simOptions;
    int id;
    const char* message;
    std::size_t pagesReceived;
};
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadFault : public ::testing::TestWithParam<FaultCase> {};

// The instrument misbehaves: the right message and exit code, the port let
// go, and nothing reported as done.
TEST_P(UploadFault, IsReportedAndNothingIsDone)
{
    const FaultCase& fault = GetParam();
    // What is checked here is how a fault ends, not the pauses (the good
    // upload and the simulator's own tests check those): the tolerance
    // covers a late first read on a loaded machine, which no later arrival
    // can show as late.
    std::vector<std::string> options = fault.simOptions;
    options.insert(options.end(), {"--tolerance", "40"});
    SimProcess sim = startSim(options);
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", sim.port, "--json"});
    // The session ends by itself only once the host has closed the port.
    EXPECT_TRUE(sim.process->wait(3s)) << "the port was not let go";
    nlohmann::json report = sim.report();

    EXPECT_EQ(cli.exitCode, 5) << cli.err;
    auto all = events(cli.out);
    auto errors = eventsOf(all, "error");
    ASSERT_EQ(errors.size(), 1u) << cli.out;
    EXPECT_EQ(errors[0]["id"], fault.id);
    EXPECT_EQ(errors[0]["message"], fault.message);
    EXPECT_FALSE(errors[0]["detail"].get<std::string>().empty());
    EXPECT_TRUE(eventsOf(all, "done").empty()) << cli.out;
    EXPECT_NE(cli.err.find(fault.message), std::string::npos) << cli.err;
    EXPECT_EQ(cli.out.find("Done"), std::string::npos);

    EXPECT_FALSE(report["completed"].get<bool>());
    EXPECT_EQ(report["pages"].size(), fault.pagesReceived);
    EXPECT_EQ(eventsOf(all, "page").size(), fault.pagesReceived);
    EXPECT_TRUE(report["violations"].empty())
        << "the run stopped cleanly: " << report["violations"].dump(1);
}

INSTANTIATE_TEST_SUITE_P(
    Instrument, UploadFault,
    ::testing::Values(
        FaultCase{"Silent", {"--silent"}, 103, "Could not connect to device.", 0},
        FaultCase{"WrongAnswer", {"--answer", "55"}, 103, "Could not connect to device.", 0},
        FaultCase{"LateAnswer", {"--answer-delay", "300"}, 103, "Could not connect to device.", 0},
        FaultCase{"NoiseBeforeTheAnswer", {"--noise", "3"}, 103, "Could not connect to device.", 0},
        FaultCase{"LineGoneAfterTwoPages",
                  {"--hangup-after-pages", "2"},
                  112,
                  "Bytes written inconsistent with desired write.",
                  2}),
    [](const auto& info) { return std::string(info.param.name); });

// Three instruments at once, one of them silent, and a port that does not
// exist: the two others get the whole file in the time of one upload, the
// silent one's port is let go at once, and the exit code is the worst (5
// over the missing port's 4).
TEST(UploadE2E, SeveralPortsAtOnceAndOneFailingStopsNoOther)
{
    SimProcess good = startSim();
    SimProcess late =
        startSim({"--answer-delay", "20"});  // answers within the pause after the wake-up
    SimProcess silent = startSim({"--silent"});
    std::thread watcher([&] { silent.process->wait(30s); });  // notes when its session ends
    const std::string missing = "/dev/tarnel-no-such-port";
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", good.port, "--port", late.port,
                             "--port", silent.port, "--port", missing, "--json"});
    watcher.join();

    EXPECT_EQ(cli.exitCode, 5) << cli.err;
    auto all = events(cli.out);
    auto pages = imagePages(exampleMot());
    for (SimProcess* sim : {&good, &late}) {
        nlohmann::json report = sim->report();
        EXPECT_TRUE(report["completed"].get<bool>()) << sim->port;
        EXPECT_EQ(receivedPages(report), pages) << sim->port;
        EXPECT_EQ(eventsOf(all, "done", sim->port).size(), 1u) << cli.out;
        EXPECT_TRUE(eventsOf(all, "error", sim->port).empty()) << cli.out;
    }
    auto errors = eventsOf(all, "error", silent.port);
    ASSERT_EQ(errors.size(), 1u) << cli.out;
    EXPECT_EQ(errors[0]["id"], 103);
    EXPECT_TRUE(eventsOf(all, "done", silent.port).empty());
    auto missingErrors = eventsOf(all, "error", missing);
    ASSERT_EQ(missingErrors.size(), 1u) << cli.out;
    EXPECT_EQ(missingErrors[0]["id"], 108);
    EXPECT_EQ(missingErrors[0]["exitCode"], 4);

    // The silent instrument's session ended (its port was closed) while the
    // others were still being programmed.
    EXPECT_FALSE(silent.report()["completed"].get<bool>());
    EXPECT_LT(silent.process->endedAt() + 4s, cli.endedAt);
    // In parallel: about one upload's time (7.6 s), far from three.
    EXPECT_LT(cli.wall, 12s);
}

// Ctrl-C in the middle: the link is shut down after the byte in flight, the
// port let go, exit 130, and nothing is called done.
TEST(UploadE2E, InterruptStopsTheUploadWithoutCallingItDone)
{
    SimProcess sim = startSim();
    testsupport::TempDir dir;
    const std::string tracePath = dir.file("trace.txt");
    CProcess cli(
        {cliPath(), "upload", exampleMot(), "--port", sim.port, "--json", "--trace", tracePath});
    // Inside the connect sequence: the wake-up's 20 bytes and the first of
    // the preparation have gone out, seconds before it ends.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return readTrace(tracePath).sent > 20 || !cli.running(); }, 30s, 20ms));
    ASSERT_EQ(cli.out().find("\"connected\""), std::string::npos) << cli.out();
    cli.terminate();
    auto status = cli.wait(5s);
    EXPECT_TRUE(sim.process->wait(3s)) << "the port was not let go";
    nlohmann::json report = sim.report();

    ASSERT_TRUE(status) << "still running after SIGTERM";
    EXPECT_EQ(*status, 130);
    auto all = events(cli.out());
    EXPECT_TRUE(eventsOf(all, "done").empty()) << cli.out();
    ASSERT_EQ(eventsOf(all, "error").size(), 1u) << cli.out();
    EXPECT_FALSE(report["completed"].get<bool>());
    EXPECT_GT(report["bytes"].get<int>(), 20) << "the wake-up went out before the interrupt";
}

// The reader of standard output goes away after two lines (`| head -n 2`):
// the upload goes on to the end, and the instrument gets the whole file.
TEST(UploadE2E, ClosedStandardOutputDoesNotStopTheUpload)
{
    SimProcess sim = startSim();
    CProcess shell({"/bin/bash", "-c",
                    "\"$0\" upload \"$1\" --port \"$2\" | head -n 2; exit \"${PIPESTATUS[0]}\"",
                    cliPath(), exampleMot(), sim.port});
    auto status = shell.wait(30s);
    nlohmann::json report = sim.report();

    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << "141 is death by SIGPIPE: " << shell.err();
    EXPECT_EQ(occurrences(shell.out(), "\n"), 2u) << shell.out();
    EXPECT_TRUE(report["completed"].get<bool>());
    EXPECT_EQ(receivedPages(report), imagePages(exampleMot()));
}

// The terminal goes (SIGHUP) in the middle of the pages: as an interrupt,
// the link stops at its next byte, the port is let go, the exit status is
// 130, and the trace holds every byte the instrument received.
TEST(UploadE2E, HangUpStopsCleanlyAndTheTraceIsComplete)
{
    SimProcess sim = startSim();
    testsupport::TempDir dir;
    const std::string tracePath = dir.file("trace.txt");
    CProcess cli(
        {cliPath(), "upload", exampleMot(), "--port", sim.port, "--json", "--trace", tracePath});
    ASSERT_TRUE(waitForOutput(cli, "\"done\":2", 30s)) << cli.out() << cli.err();
    cli.signal(SIGHUP);
    auto status = cli.wait(5s);
    EXPECT_TRUE(sim.process->wait(3s)) << "the port was not let go";
    nlohmann::json report = sim.report();

    ASSERT_TRUE(status) << "still running after SIGHUP";
    EXPECT_EQ(*status, 130) << cli.err();
    auto all = events(cli.out());
    EXPECT_TRUE(eventsOf(all, "done").empty()) << cli.out();
    ASSERT_EQ(eventsOf(all, "error").size(), 1u) << cli.out();
    EXPECT_FALSE(report["completed"].get<bool>());
    EXPECT_GE(report["pages"].size(), 2u);
    // Every page the instrument took is counted (also one whose pauses the
    // hang-up cut short).
    const std::size_t received = report["pages"].size();
    EXPECT_EQ(eventsOf(all, "page").size(), received) << cli.out();
    EXPECT_NE(cli.err().find("after " + std::to_string(received) + " of 5 pages"),
              std::string::npos)
        << cli.err();

    Trace trace = readTrace(tracePath);
    EXPECT_EQ(trace.sent, report["bytes"].get<std::size_t>())
        << "every byte received is in the trace";
    ASSERT_FALSE(trace.notes.empty());
    EXPECT_EQ(occurrences(trace.notes.back(), "Interrupted"), 1u) << trace.notes.back();
}

// The bar lines a terminal received: each is drawn after "clear the line".
std::vector<std::string> barLines(const std::string& output)
{
    std::vector<std::string> lines;
    const std::string clear = "\x1b[2K";
    for (auto at = output.find(clear); at != std::string::npos; at = output.find(clear, at + 1)) {
        const auto begin = at + clear.size();
        lines.push_back(output.substr(begin, output.find_first_of("\r\n\x1b", begin) - begin));
    }
    return lines;
}

// On a terminal the bars fit its width, also once the window has been made
// narrower during the run.
TEST(UploadE2E, ProgressBarsFitTheTerminalAndFollowItsSize)
{
    SimProcess sim = startSim();
    testsupport::TempDir dir;
    const std::string file = dir.file("one.mot");
    testsupport::writeFile(
        file, testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x42)}}));
    testsupport::CTerminal terminal(60);
    CProcess cli({cliPath(), "upload", file, "--port", sim.port}, {}, terminal.slavePath());
    ASSERT_TRUE(terminal.waitFor("\x1b[2K", 10s)) << cli.err();
    terminal.setColumns(44);
    auto status = cli.wait(30s);
    terminal.stop();

    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << cli.err();
    const std::vector<std::string> lines = barLines(terminal.output());
    ASSERT_GE(lines.size(), 3u) << terminal.output();
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), 60u) << "'" << line << "'";
    }
    EXPECT_GT(lines.front().size(), 44u) << "drawn 60 columns wide: '" << lines.front() << "'";
    EXPECT_LE(lines.back().size(), 44u) << "drawn 44 columns wide: '" << lines.back() << "'";
    EXPECT_NE(lines.back().find("1/1 page 100%"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("done"), std::string::npos) << lines.back();
    EXPECT_NE(terminal.output().find("Done - disconnect instrument. 1 page sent"),
              std::string::npos)
        << terminal.output();
}

TEST(UploadE2E, SimulateVerifiesWhatTheBuiltInInstrumentReceived)
{
    const struct {
        std::vector<std::string> extra;
        const char* timing;
    } cases[] = {
        {{}, "pauses measured on the wire at the line's rate"},
        {{"--no-wire"}, "pauses measured as the bytes arrived"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timing);
        testsupport::TempDir dir;
        std::vector<std::string> args = {"upload", exampleMot(), "--simulate", "--trace",
                                         dir.file("trace.txt")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProgramRun cli = runCli(args);
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_NE(cli.out.find("verified: 5 pages (" + std::string(c.timing) + ")"),
                  std::string::npos)
            << cli.out;
        const Trace trace = readTrace(dir.file("trace.txt"));
        EXPECT_NE(std::find(trace.notes.begin(), trace.notes.end(), c.timing), trace.notes.end())
            << "the trace says how the simulator measured";
    }
    ProgramRun alone = runCli({"upload", exampleMot(), "--port", "COM1", "--no-wire"});
    EXPECT_EQ(alone.exitCode, 2);
    EXPECT_NE(alone.err.find("--no-wire goes with --simulate"), std::string::npos) << alone.err;
}

}  // namespace
