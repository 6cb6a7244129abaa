// The tarnel-sim program's own interface: the port's name and its link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/CliRun.h"
#include "tests/support/FirmwareText.h"

using namespace clitest;
using testsupport::CProcess;
using namespace std::chrono_literals;

namespace {

std::string linkTarget(const std::string& path)
{
    char buffer[512];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(SimProgram, LinkNamesThePortWhileTheSessionRunsAndGoesWithIt)
{
    testsupport::TempDir dir;
    const std::string link = dir.file("kora");
    SimProcess sim = startSim({"--link", link});
    EXPECT_EQ(linkTarget(link), sim.port);

    sim.process->terminate();  // no host came: stopped from outside
    nlohmann::json report = sim.report();
    EXPECT_EQ(sim.process->wait(0ms), 1) << "a session without an upload is not completed";
    EXPECT_FALSE(report["completed"].get<bool>());
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed at the end";
}

TEST(SimProgram, ReplacesAnOldLinkButNeverAFile)
{
    testsupport::TempDir dir;
    const std::string stale = dir.file("stale");
    ASSERT_EQ(::symlink("/dev/pts/does-not-exist", stale.c_str()), 0);
    SimProcess sim = startSim({"--link", stale});
    EXPECT_EQ(linkTarget(stale), sim.port);
    sim.process->terminate();
    sim.process->wait(5s);

    const std::string file = dir.file("file");
    testsupport::writeFile(file, "keep me");
    CProcess refused({simPath(), "--link", file});
    EXPECT_EQ(refused.wait(5s), 2);
    EXPECT_NE(refused.err().find("not a symbolic link"), std::string::npos) << refused.err();
    EXPECT_EQ(testsupport::readFile(file), "keep me");
}

TEST(SimProgram, RejectsAnAnswerThatIsNotOneHexByte)
{
    for (const char* bad : {"zz", "1FF", "", "-1", "0x5"}) {
        CProcess sim({simPath(), "--answer", bad});
        EXPECT_EQ(sim.wait(5s), 2) << bad;
    }
}

}  // namespace
