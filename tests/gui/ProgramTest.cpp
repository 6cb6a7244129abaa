// The real program, as a user starts it: a second instance, the version.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "sim/CInstrumentSim.h"
#include "tests/cli/Process.h"
#include "tests/support/FirmwareText.h"

namespace {

using namespace std::chrono_literals;

std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitForText(const std::string& path, const std::string& text, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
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
        for (int n = 1; n <= 10; ++n) {
            env["TARNEL_COM" + std::to_string(n)] = m_dir.file("none");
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
    clitest::Process first({TARNEL_PROGRAM}, firstEnv);
    ASSERT_TRUE(waitForText(m_dir.file("first.log"), "ready", 20s)) << first.err();

    testsupport::writeFile(m_dir.file("second.script"), "CANCEL\n");
    clitest::Process second({TARNEL_PROGRAM}, environment("second"));
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << "the second instance did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_NE(readAll(m_dir.file("second.log"))
                  .find("box\tTarnel error\tProgram is already running.\tokcancel\tCANCEL"),
              std::string::npos)
        << readAll(m_dir.file("second.log"));
    // The first one shows no box and runs on.
    EXPECT_TRUE(first.running());
    EXPECT_EQ(readAll(m_dir.file("first.log")).find("box"), std::string::npos);
    first.terminate();
    first.wait(10s);

    // With the first gone, a new instance starts clean.
    testsupport::writeFile(m_dir.file("third.script"), "");
    clitest::Process third({TARNEL_PROGRAM}, environment("third"));
    ASSERT_TRUE(waitForText(m_dir.file("third.log"), "ready", 20s));
    EXPECT_EQ(readAll(m_dir.file("third.log")).find("box"), std::string::npos);
    third.terminate();
    third.wait(10s);
}

TEST_F(ProgramTest, VersionPrintsTheVersionRecord)
{
    clitest::Process program({TARNEL_PROGRAM, "--version"}, environment("version"));
    ASSERT_EQ(program.wait(10s), 0);
    EXPECT_EQ(program.out(), "Kora Tarnel 1, 0, 0, 1 (tarnel.exe)\n");
}

}  // namespace
