// tarnel-cli's port names on a machine of the test's own: by-id names, the
// ports file (listed, saved, broken) and the note on a COM name that only
// counts devices.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/PtyPair.h"

using namespace clitest;
using testsupport::CDeviceFolder;
using testsupport::ProgramRun;
using namespace std::chrono_literals;

namespace {

constexpr const char* kAdapterA = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
constexpr const char* kAdapterB = "usb-Prolific_PL2303_B77-if00-port0";
constexpr const char* kInstrument = "usb-Kora_Bootloader_K0042-if00";

// The variables that point tarnel-cli at the test's machine alone.
std::map<std::string, std::string> machineOf(const CDeviceFolder& dev)
{
    return {{"TARNEL_DEV_DIR", dev.devDir()},
            {"TARNEL_SYSFS_DIR", dev.sysfsDir()},
            {"XDG_CONFIG_HOME", dev.configHome()}};
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PortNamesCli, PortsShowsEachDevicesByIdNameAndWhereItCameFrom)
{
    testsupport::CPtyPair a;
    testsupport::CPtyPair b;
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    const std::string linkA = dev.addById(kAdapterA, "ttyUSB0");
    dev.addNode("ttyUSB1", b.slavePath());
    dev.writePortsFile("# bench 2\nCOM3 = " + linkA + "\n");
    auto env = machineOf(dev);
    env["TARNEL_COM4"] = b.slavePath();

    const ProgramRun cli = runCli({"ports"}, env);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::vector<std::string> lines = linesOf(cli.out);
    ASSERT_EQ(lines.size(), 11u) << cli.out;
    const struct {
        const char* path;
        const char* byId;  // null: none shown
        const char* from;
    } expected[] = {
        {"/ttyUSB0", kAdapterA, "(the 1st device)"},
        {"/ttyUSB1", nullptr, "(the 2nd device)"},
        {kAdapterA, kAdapterA, "(the ports file)"},
        {"", nullptr, "(TARNEL_COM4)"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(line.rfind("COM" + std::to_string(i + 1) + " ", 0), 0u) << line;
        EXPECT_TRUE(has(line, expected[i].path)) << line;
        EXPECT_TRUE(has(line, "can be opened")) << line;
        EXPECT_EQ(has(line, "by-id:"), expected[i].byId != nullptr) << line;
        if (expected[i].byId) {
            EXPECT_TRUE(has(line, std::string("by-id: ") + expected[i].byId)) << line;
        }
        EXPECT_TRUE(has(line, expected[i].from)) << line;
    }
    EXPECT_TRUE(has(lines[4], "no device")) << lines[4];
    EXPECT_TRUE(has(lines[10], dev.portsFile())) << lines[10];
}

// Saved while three adapters are plugged in, COM3 stays the instrument's
// adapter after the first is unplugged (when the 3rd device is none).
TEST(PortNamesCli, SavedNamesStayWithTheirAdapters)
{
    testsupport::CPtyPair a;
    testsupport::CPtyPair b;
    SimProcess sim = startSim();
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    dev.addById(kAdapterA, "ttyUSB0");
    dev.addNode("ttyUSB1", b.slavePath());
    dev.addById(kAdapterB, "ttyUSB1");
    dev.addNode("ttyUSB2", sim.port);
    const std::string instrument = dev.addById(kInstrument, "ttyUSB2");
    const auto env = machineOf(dev);

    const ProgramRun save = runCli({"ports", "--save"}, env);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_TRUE(has(save.out, "Wrote " + dev.portsFile())) << save.out;
    EXPECT_TRUE(has(
        save.out, "COM3 = " + instrument + "  (was the 3rd device, " + dev.devDir() + "/ttyUSB2)"))
        << save.out;
    const std::string file = testsupport::readFile(dev.portsFile());
    EXPECT_TRUE(has(file, "\nCOM3 = " + instrument + "\n")) << file;
    EXPECT_TRUE(has(file, "\nCOM1 = " + dev.byIdDir() + "/" + kAdapterA + "\n")) << file;

    std::filesystem::remove(dev.byIdDir() + "/" + kAdapterA);
    std::filesystem::remove(dev.devDir() + "/ttyUSB0");
    const ProgramRun cli = runCli({"upload", exampleMot(), "--port", "COM3"}, env);
    nlohmann::json report = sim.report();
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_FALSE(has(cli.err, "serial device in")) << "no fallback note: " << cli.err;
    EXPECT_TRUE(report["completed"].get<bool>());
    EXPECT_EQ(receivedPages(report), imagePages(exampleMot()));

    // Saving again keeps the unplugged adapter's line as it was.
    const ProgramRun again = runCli({"ports", "--save"}, env);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(has(testsupport::readFile(dev.portsFile()),
                    "\nCOM1 = " + dev.byIdDir() + "/" + kAdapterA + "\n"));
}

// The user's lines stay as written and in their order; saved are only
// by-id names, and never a second name for a device that has one.
TEST(PortNamesCli, SaveKeepsTheFileAndAddsOnlyLastingNames)
{
    testsupport::CPtyPair a;
    testsupport::CPtyPair b;
    testsupport::CPtyPair c;
    testsupport::CPtyPair d;
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    const std::string linkA = dev.addById(kAdapterA, "ttyUSB0");
    dev.addNode("ttyUSB1", b.slavePath());
    const std::string linkB = dev.addById(kAdapterB, "ttyUSB1");
    dev.addNode("ttyUSB2", c.slavePath());  // no by-id name
    const std::string mine =
        "# bench 2, do not touch\n"
        "\n"
        "COM5 = " +
        linkB +
        "  # the spare\n"
        "# COM6 = ttyS0 when the bench has one";
    dev.writePortsFile(mine);
    auto env = machineOf(dev);
    env["TARNEL_COM4"] = d.slavePath();

    const ProgramRun save = runCli({"ports", "--save"}, env);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(testsupport::readFile(dev.portsFile()), mine + "\nCOM1 = " + linkA + "\n");
    EXPECT_TRUE(
        has(save.err, "COM2 is not saved: its device " + dev.devDir() + "/ttyUSB1 is COM5 already"))
        << save.err;
    EXPECT_TRUE(has(save.err, "COM3 is not saved: " + dev.devDir() + "/ttyUSB2 has no by-id name"))
        << save.err;
    EXPECT_TRUE(has(save.err, "COM4 is not saved: TARNEL_COM4 makes it " + d.slavePath()))
        << save.err;
    EXPECT_TRUE(has(save.out, "COM1 = " + linkA + "  (was the 1st device")) << save.out;
    EXPECT_TRUE(has(save.out, "COM5 = " + linkB + "  (kept)")) << save.out;

    // A file that already gives one adapter two names is told so.
    dev.writePortsFile("COM1 = " + linkA + "\nCOM2 = ttyUSB0\n");
    const ProgramRun twice = runCli({"ports", "--save"}, env);
    EXPECT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_TRUE(has(twice.err, "COM1 and COM2 of " + dev.portsFile() + " are both " +
                                   std::filesystem::canonical(a.slavePath()).string()))
        << twice.err;
}

TEST(PortNamesCli, BrokenPortsFileIsNamedByLineAndNotPassedOver)
{
    testsupport::CPtyPair a;
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    const std::string text = "COM1 = /dev/ttyS0\nCOM2 /dev/ttyS1\n";
    dev.writePortsFile(text);
    const auto env = machineOf(dev);
    const std::string where = dev.portsFile() + ":2: expected 'COMn = device'";

    const ProgramRun ports = runCli({"ports"}, env);
    EXPECT_EQ(ports.exitCode, 3);
    EXPECT_TRUE(has(ports.err, where)) << ports.err;

    const ProgramRun save = runCli({"ports", "--save"}, env);
    EXPECT_EQ(save.exitCode, 3);
    EXPECT_TRUE(has(save.err, where)) << save.err;
    EXPECT_EQ(testsupport::readFile(dev.portsFile()), text);

    // COM1 is not taken to be the 1st device meanwhile.
    const ProgramRun upload = runCli({"upload", exampleMot(), "--port", "COM1"}, env);
    EXPECT_EQ(upload.exitCode, 4);
    EXPECT_TRUE(has(upload.err, where)) << upload.err;
    EXPECT_TRUE(a.drain().empty());
}

TEST(PortNamesCli, ByIdNameWithoutItsFolderIsAPort)
{
    CDeviceFolder dev;
    dev.addNode("ttyUSB0");  // a plain file: found, then refused as no serial device
    const std::string link = dev.addById(kAdapterA, "ttyUSB0");
    const auto env = machineOf(dev);

    const ProgramRun cli = runCli({"upload", exampleMot(), "--port", kAdapterA}, env);
    EXPECT_EQ(cli.exitCode, 4);
    EXPECT_TRUE(has(cli.err, link + " is not a serial device")) << cli.err;

    const ProgramRun unknown = runCli({"upload", exampleMot(), "--port", kAdapterB}, env);
    EXPECT_EQ(unknown.exitCode, 4);
    EXPECT_TRUE(has(unknown.err, "nor a link of " + dev.byIdDir())) << unknown.err;
}

// The first line says which device a counted COM name is; a name fixed by
// TARNEL_COMn or the ports file gets no such line.
TEST(PortNamesCli, FallbackToTheNthDeviceIsTheFirstLine)
{
    CDeviceFolder dev;
    const std::string node = dev.addNode("ttyUSB0");
    dev.addById(kAdapterA, "ttyUSB0");
    const std::string note = "tarnel-cli upload: COM1 is " + node + " (" + kAdapterA +
                             "), the 1st serial device in " + dev.devDir() +
                             " now: neither TARNEL_COM1 nor " + dev.portsFile() + " names it";
    const struct {
        const char* name;
        const char* portsFile;  // null: none
        const char* com1;       // TARNEL_COM1, null: unset
        bool noted;
    } cases[] = {
        {"counted", nullptr, nullptr, true},
        {"ports file for another name", "COM2 = /dev/ttyS1\n", nullptr, true},
        {"ports file", "COM1 = ttyUSB0\n", nullptr, false},
        {"environment", nullptr, "/dev/tarnel-no-such-port", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dev.portsFile());
        if (c.portsFile) {
            dev.writePortsFile(c.portsFile);
        }
        auto env = machineOf(dev);
        if (c.com1) {
            env["TARNEL_COM1"] = c.com1;
        }
        for (const bool json : {false, true}) {
            std::vector<std::string> args = {"upload", exampleMot(), "--port", "COM1"};
            if (json) {
                args.push_back("--json");
            }
            const ProgramRun cli = runCli(args, env);
            EXPECT_EQ(cli.exitCode, 4) << c.name << cli.err;
            const std::vector<std::string> err = linesOf(cli.err);
            ASSERT_FALSE(err.empty()) << c.name;
            EXPECT_EQ(err[0].rfind(note, 0) == 0, c.noted) << c.name << ": " << err[0];
            EXPECT_EQ(has(cli.err, "serial device in"), c.noted) << c.name << ": " << cli.err;
            if (json) {
                EXPECT_NO_THROW(events(cli.out)) << "standard output stays JSON: " << cli.out;
            }
        }
    }
}

// A test's child never reads the ports file of the user running the tests.
TEST(PortNamesCli, ChildrenOfTestsReadNoPortsFileOfTheirUser)
{
    testsupport::CPtyPair a;
    CDeviceFolder users;
    users.writePortsFile("COM1 = " + a.slavePath() + "\n");
    testsupport::CScopedEnvironment env("XDG_CONFIG_HOME", users.configHome());

    const ProgramRun cli = runCli({"ports"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_FALSE(has(cli.out, a.slavePath())) << cli.out;
    EXPECT_FALSE(has(cli.out, users.portsFile())) << cli.out;
}

}  // namespace
