// tarnel-cli upload and ports where no instrument is reached: bad files,
// ports that cannot be had, wrong use. Fast: no protocol pauses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/cli/CliRun.h"
#include "tests/support/FirmwareText.h"

using namespace clitest;
using testsupport::ProgramRun;
using namespace std::chrono_literals;

namespace {

struct FileCase {
    const char* name;
    const char* fileName;
    const char* content;  // null: the file does not exist
    const char* message;
};
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadFileError : public ::testing::TestWithParam<FileCase> {};

// Exit 3 with the message naming the file; the instrument gets not a byte.
TEST_P(UploadFileError, IsRefusedBeforeThePortIsTouched)
{
    const FileCase& c = GetParam();
    testsupport::TempDir dir;
    std::string path = dir.file(c.fileName);
    if (c.content) {
        testsupport::writeFile(path, c.content);
    }
    SimProcess sim = startSim();
    ProgramRun cli = runCli({"upload", path, "--port", sim.port});
    nlohmann::json report = sim.report(0ms);

    EXPECT_EQ(cli.exitCode, 3) << cli.err;
    EXPECT_NE(cli.err.find(path), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find(c.message), std::string::npos) << cli.err;
    EXPECT_EQ(cli.out.find("Done"), std::string::npos);
    EXPECT_EQ(report["bytes"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UploadFileError,
    ::testing::Values(FileCase{"Missing", "absent.mot", nullptr, "Could not open file."},
                      FileCase{"WrongExtension", "firmware.hex", "S00600004844521B\r\n",
                               "Invalid file name"},
                      FileCase{"NoPages", "header-only.mot", "S00600004844521B\r\nS9030000FC\r\n",
                               "No firmware pages to upload."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UploadPortError, MissingDeviceIsAPortErrorNamingIt)
{
    ProgramRun cli =
        runCli({"upload", exampleMot(), "--port", "/dev/tarnel-no-such-port", "--json"});
    EXPECT_EQ(cli.exitCode, 4);
    auto errors = eventsOf(events(cli.out), "error");
    ASSERT_EQ(errors.size(), 1u) << cli.out;
    EXPECT_EQ(errors[0]["id"], 108);
    EXPECT_EQ(errors[0]["message"], "Could not open port.");
    EXPECT_NE(errors[0]["detail"].get<std::string>().find("/dev/tarnel-no-such-port"),
              std::string::npos);
}

TEST(UploadPortError, ComNameFollowsItsEnvironmentVariable)
{
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", "COM7"},
                            {{"TARNEL_COM7", "/dev/tarnel-no-such-port"}});
    EXPECT_EQ(cli.exitCode, 4);
    EXPECT_NE(cli.err.find("COM7"), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("Could not open port."), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("/dev/tarnel-no-such-port"), std::string::npos) << cli.err;
}

// A port another program holds is not taken over, and that instrument's
// session sees nothing.
TEST(UploadPortError, PortHeldByAnotherProgramIsNotTouched)
{
    SimProcess sim = startSim();
    int holder = ::open(sim.port.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", sim.port});
    ::close(holder);
    EXPECT_EQ(cli.exitCode, 4) << cli.err;
    EXPECT_NE(cli.err.find("Could not open port."), std::string::npos) << cli.err;
    EXPECT_EQ(sim.report(0ms)["bytes"], 0);
}

// Exclusive mode alone (TIOCEXCL, which a privileged open gets past) also
// keeps the port: refused, not a byte sent, the holder's mode still set.
TEST(UploadPortError, PortHeldInExclusiveModeIsNotTouched)
{
    SimProcess sim = startSim();
    int holder = ::open(sim.port.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    ProgramRun cli = runCli({"upload", exampleMot(), "--port", sim.port});
    int exclusive = 0;
    EXPECT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    ::close(holder);
    EXPECT_EQ(cli.exitCode, 4) << cli.err;
    EXPECT_NE(cli.err.find("is busy"), std::string::npos) << cli.err;
    EXPECT_EQ(exclusive, 1);
    EXPECT_EQ(sim.report(0ms)["bytes"], 0);
}

TEST(UploadUsage, NeedsAPortOrTheSimulatorAndEachPortOnce)
{
    EXPECT_EQ(runCli({"upload", exampleMot()}).exitCode, 2);
    EXPECT_EQ(runCli({"upload", exampleMot(), "--simulate", "--port", "COM1"}).exitCode, 2);
    EXPECT_EQ(runCli({"upload", exampleMot(), "--port", "/dev/x", "--port", "/dev/x"}).exitCode, 2);
}

TEST(Ports, ListsTheMappingOfEachComName)
{
    SimProcess sim = startSim();
    ProgramRun cli =
        runCli({"ports"}, {{"TARNEL_COM3", sim.port}, {"TARNEL_COM4", "/dev/tarnel-no-such-port"}});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    std::vector<std::string> lines;
    std::istringstream text(cli.out);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 10u) << cli.out;
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(lines[n - 1].rfind("COM" + std::to_string(n) + " ", 0), 0u) << lines[n - 1];
    }
    EXPECT_NE(lines[2].find(sim.port), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("can be opened"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("/dev/tarnel-no-such-port"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("cannot be opened"), std::string::npos) << lines[3];
    for (int n : {1, 2, 5, 10}) {
        EXPECT_NE(lines[n - 1].find("no device"), std::string::npos)
            << "the device folder of the test is empty: " << lines[n - 1];
    }
    EXPECT_EQ(sim.report(0ms)["bytes"], 0) << "probing a port sends nothing";
}

// Without TARNEL_COMn the names are the serial nodes of the device folder.
TEST(Ports, ComNamesAreTheNodesOfTheDeviceFolder)
{
    SimProcess sim = startSim();
    testsupport::TempDir dev;
    ASSERT_EQ(::symlink(sim.port.c_str(), dev.file("ttyACM0").c_str()), 0);
    ProgramRun cli = runCli({"ports"}, {{"TARNEL_DEV_DIR", dev.path()}});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    std::istringstream text(cli.out);
    std::string com1, com2;
    std::getline(text, com1);
    std::getline(text, com2);
    EXPECT_NE(com1.find(dev.file("ttyACM0")), std::string::npos) << com1;
    EXPECT_NE(com1.find("can be opened"), std::string::npos) << com1;
    EXPECT_NE(com2.find("no device"), std::string::npos) << com2;
    EXPECT_NE(cli.out.find(dev.path() + "/ttyUSB*"), std::string::npos) << cli.out;
    EXPECT_EQ(sim.report(0ms)["bytes"], 0);
}

}  // namespace
