// The real program, as a user starts it: a second instance, the version.
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "sim/CInstrumentSim.h"
#include "tests/support/Environment.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

using testsupport::CProcess;
using testsupport::readFile;

bool waitForText(const std::string& path, const std::string& text, std::chrono::milliseconds limit)
{
    return testsupport::waitUntil([&] { return readFile(path).find(text) != std::string::npos; },
                                  limit, 50ms);
}

class ProgramTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> environment(const std::string& name)
    {
        std::map<std::string, std::string> env{
            {"XDG_RUNTIME_DIR", m_dir.path()},
            {"XDG_CONFIG_HOME", m_dir.file("config")},
            {"TARNEL_TEST_LOG", m_dir.file(name + ".log")},
            {"TARNEL_TEST_SCRIPT", m_dir.file(name + ".script")},
        };
        for (const auto& [variable, path] : testsupport::unopenablePorts(m_dir.path())) {
            env[variable] = *path;
        }
        return env;
    }
    testsupport::TempDir m_dir;
};

TEST_F(ProgramTest, SecondInstanceIsToldAndCancelEndsIt)
{
    sim::CInstrumentSim sim(platform::systemClock(), {});
    sim.start();
    auto firstEnv = environment("first");
    firstEnv["TARNEL_COM1"] = sim.slavePath();
    testsupport::writeFile(m_dir.file("first.script"), "");
    CProcess first({TARNEL_PROGRAM}, firstEnv);
    ASSERT_TRUE(waitForText(m_dir.file("first.log"), "ready", 20s)) << first.err();

    testsupport::writeFile(m_dir.file("second.script"), "CANCEL\n");
    CProcess second({TARNEL_PROGRAM}, environment("second"));
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << "the second instance did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(readFile(m_dir.file("second.log"))
                  .find("box\tTarnel error\tProgram is already running.\tokcancel\tCANCEL"),
              std::string::npos)
        << readFile(m_dir.file("second.log"));
    // The first one shows no box and runs on.
    EXPECT_TRUE(first.running());
    EXPECT_EQ(readFile(m_dir.file("first.log")).find("box"), std::string::npos);
    first.terminate();
    first.wait(10s);

    // With the first gone, a new instance starts clean.
    testsupport::writeFile(m_dir.file("third.script"), "");
    CProcess third({TARNEL_PROGRAM}, environment("third"));
    ASSERT_TRUE(waitForText(m_dir.file("third.log"), "ready", 20s));
    EXPECT_EQ(readFile(m_dir.file("third.log")).find("box"), std::string::npos);
    third.terminate();
    third.wait(10s);
}

// The first instance ends while the second runs on: a third one is still
// told, as the second holds its part of the lock.
TEST_F(ProgramTest, ThirdInstanceIsToldWhileTheSecondRuns)
{
    const std::string warning = "box\tTarnel error\tProgram is already running.\tokcancel\t";
    testsupport::writeFile(m_dir.file("first.script"), "");
    CProcess first({TARNEL_PROGRAM}, environment("first"));
    ASSERT_TRUE(waitForText(m_dir.file("first.log"), "ready", 20s)) << first.err();

    testsupport::writeFile(m_dir.file("second.script"), "OK\n");
    CProcess second({TARNEL_PROGRAM}, environment("second"));
    ASSERT_TRUE(waitForText(m_dir.file("second.log"), "ready", 20s)) << second.err();
    EXPECT_NE(readFile(m_dir.file("second.log")).find(warning + "OK"), std::string::npos);
    first.terminate();
    ASSERT_TRUE(first.wait(10s));

    testsupport::writeFile(m_dir.file("third.script"), "CANCEL\n");
    CProcess third({TARNEL_PROGRAM}, environment("third"));
    ASSERT_TRUE(third.wait(20s)) << "the third instance did not end";
    EXPECT_NE(readFile(m_dir.file("third.log")).find(warning + "CANCEL"), std::string::npos)
        << readFile(m_dir.file("third.log"));
    EXPECT_TRUE(second.running());
    second.terminate();
    second.wait(10s);
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Real key presses through the X server: Ctrl+U starts a run, and during it
// Ctrl+O and Ctrl+U do nothing; afterwards Ctrl+O opens the file dialog.
TEST_F(ProgramTest, ShortcutsAreHeldBackDuringARun)
{
    sim::SimOptions silent;
    silent.silent = true;  // the run waits in the wake-up for over a second
    sim::CInstrumentSim sim(platform::systemClock(), silent);
    sim.start();
    auto env = environment("keys");
    env["TARNEL_COM1"] = sim.slavePath();
    testsupport::writeFile(m_dir.file("keys.script"), "OK\n");
    testsupport::writeFile(
        m_dir.file("fw.mot"),
        testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x5A)}}));
    CProcess tool({TARNEL_PROGRAM, m_dir.file("fw.mot")}, env);
    const std::string log = m_dir.file("keys.log");
    ASSERT_TRUE(waitForText(log, "ready", 20s)) << tool.err();

    auto xdotool = [](const std::string& args) {
        return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
    };
    ASSERT_EQ(xdotool("search --sync --onlyvisible --name 'fw.mot - Tarnel' windowfocus --sync"),
              0);
    ASSERT_EQ(xdotool("key --clearmodifiers ctrl+u"), 0);
    ASSERT_TRUE(waitForText(log, "run\tstarted", 10s));
    xdotool("key --clearmodifiers ctrl+o");
    xdotool("key --clearmodifiers ctrl+u");
    ASSERT_TRUE(waitForText(log, "run\tended", 10s)) << readFile(log);
    std::string text = readFile(log);
    EXPECT_EQ(count(text, "run\tstarted"), 1) << text;
    EXPECT_EQ(count(text, "open\t"), 0) << text;
    EXPECT_EQ(count(text, "box\tTarnel error\tCould not connect to device.\tokcancel\tOK"), 1)
        << text;

    // With the run over the shortcut works again (the script cancels the dialog).
    xdotool("key --clearmodifiers ctrl+o");
    EXPECT_TRUE(waitForText(log, "open\tCANCEL", 10s)) << readFile(log);
    tool.terminate();
    tool.wait(10s);
}

// A signal in the middle of the pages (a logout is a SIGHUP): the run stops
// at its next byte, the port is let go with the settings it had before the
// tool opened it, and the program ends with 130, as the command line does.
class SignalDuringARun : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringARun, RestoresTheLineAndEnds)
{
    sim::CInstrumentSim sim(platform::systemClock(), {});
    sim.start();
    // Our own descriptor on the instrument's end keeps the line's settings
    // readable after the tool has let the port go.
    const int line = ::open(sim.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(line, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(line, &before), 0);
    auto env = environment("signal");
    env["TARNEL_COM1"] = sim.slavePath();
    testsupport::writeFile(m_dir.file("signal.script"), "");
    std::vector<testsupport::Segment> pages;
    for (int i = 0; i < 6; ++i) {
        pages.push_back({static_cast<std::uint32_t>(0x010000 + 0x100 * i),
                         std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(i))});
    }
    testsupport::writeFile(m_dir.file("fw.mot"), testsupport::writeS2Records(pages));
    CProcess tool({TARNEL_PROGRAM, m_dir.file("fw.mot")}, env);
    const std::string log = m_dir.file("signal.log");
    ASSERT_TRUE(waitForText(log, "ready", 20s)) << tool.err();
    ASSERT_EQ(std::system("xdotool search --sync --onlyvisible --name 'fw.mot - Tarnel' "
                          "windowfocus --sync key --clearmodifiers ctrl+u >/dev/null 2>&1"),
              0);
    ASSERT_TRUE(waitForText(log, "run\tstarted", 10s)) << readFile(log);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sim.report().pages.empty(); }, 20s, 10ms))
        << "no page went out";
    termios during{};
    ASSERT_EQ(::tcgetattr(line, &during), 0);
    EXPECT_EQ(::cfgetospeed(&during), B19200);

    tool.signal(GetParam());
    const auto status = tool.wait(10s);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(*status, 130) << tool.err();
    termios after{};
    ASSERT_EQ(::tcgetattr(line, &after), 0);
    ::close(line);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    EXPECT_EQ(::cfgetispeed(&after), ::cfgetispeed(&before));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    const std::string text = readFile(log);
    EXPECT_NE(text.find("signal\t" + std::to_string(GetParam())), std::string::npos) << text;
    EXPECT_NE(text.find("run\tended"), std::string::npos) << text;
    EXPECT_EQ(text.find("run\tdone"), std::string::npos) << text;
    EXPECT_FALSE(sim.report().completed);
    EXPECT_LT(sim.report().pages.size(), pages.size());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGINT ? "Int"
                                                                       : "HangUp");
                         });

TEST_F(ProgramTest, VersionPrintsTheProjectVersionAndTheVersionRecord)
{
    CProcess program({TARNEL_PROGRAM, "--version"}, environment("version"));
    ASSERT_EQ(program.wait(10s), 0);
    EXPECT_EQ(program.out(), "tarnel " + std::string(TARNEL_PROJECT_VERSION) +
                                 " (Kora Tarnel 1, 0, 0, 1, tarnel.exe)\n");
}

}  // namespace
