#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/SerialPort.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/PtyPair.h"
#include "transport/CPortScanner.h"
#include "transport/PortNames.h"

using transport::CPortScanner;

namespace {

using testsupport::CScopedEnvironment;
using testsupport::Variables;

// Points TARNEL_COM1..10 at the given paths (missing ones at a path that
// does not exist) and puts the environment back afterwards.
class PortEnvironment : public CScopedEnvironment {
public:
    explicit PortEnvironment(const std::vector<std::pair<int, std::string>>& ports)
        : CScopedEnvironment(variables(ports))
    {
    }

private:
    static Variables variables(const std::vector<std::pair<int, std::string>>& ports)
    {
        Variables values = testsupport::unopenablePorts("/nonexistent");
        for (const auto& [port, path] : ports) {
            values.emplace_back("TARNEL_COM" + std::to_string(port), path);
        }
        return values;
    }
};

// No TARNEL_COMn set, the device folder a private one and no ports file:
// names resolve only to what the test put there.
Variables privateDeviceFolder(const std::string& dir)
{
    Variables values{{"TARNEL_DEV_DIR", dir}, {"XDG_CONFIG_HOME", dir + "/no-config"}};
    for (int n = 1; n <= 10; ++n) {
        values.emplace_back("TARNEL_COM" + std::to_string(n), std::nullopt);
    }
    return values;
}

TEST(PortNames, ComNumbers)
{
    const std::pair<const char*, int> cases[] = {
        {"COM1", 1}, {"COM10", 10}, {"COM255", 255}, {"COM", 0},   {"com1", 0},
        {"COM0", 0}, {"COM01", 0},  {"COM1a", 0},    {" COM1", 0}, {"COM-1", 0},
    };
    for (const auto& [name, n] : cases) {
        EXPECT_EQ(transport::comNumber(name), n) << name;
    }
}

TEST(PortNames, DeviceNodesComeInComOrder)
{
    testsupport::TempDir dev;
    for (const char* name : {"ttyS1", "ttyS0", "ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSB0", "tty0",
                             "ttySX", "console"}) {
        testsupport::writeFile(dev.file(name), "");
    }
    const std::vector<std::string> expected = {dev.file("ttyUSB0"),  dev.file("ttyUSB2"),
                                               dev.file("ttyUSB10"), dev.file("ttyACM0"),
                                               dev.file("ttyS0"),    dev.file("ttyS1")};
    EXPECT_EQ(transport::serialDeviceNodes(dev.path()), expected);
}

TEST(PortNames, EnvironmentPathsAndErrors)
{
    PortEnvironment env({{3, "/dev/pts/77"}});
    std::string error;
    EXPECT_EQ(transport::resolvePortName("COM3", &error), "/dev/pts/77");
    EXPECT_EQ(transport::resolvePortName("/dev/ttyUSB4", &error), "/dev/ttyUSB4");
    EXPECT_EQ(transport::resolvePortName("./relative/tty", &error), "./relative/tty");

    for (const char* bad : {"", "COM", "com3", "printer"}) {
        error.clear();
        EXPECT_EQ(transport::resolvePortName(bad, &error), "") << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    testsupport::TempDir dev;  // the numbering counts the nodes of a folder of our own
    CScopedEnvironment devDir("TARNEL_DEV_DIR", dev.path());
    CScopedEnvironment com7("TARNEL_COM7", std::nullopt);
    CScopedEnvironment config("XDG_CONFIG_HOME", dev.file("no-config"));
    error.clear();
    EXPECT_EQ(transport::resolvePortName("COM7", &error), "");
    EXPECT_NE(error.find("TARNEL_COM7"), std::string::npos) << error;
    // The names end at COM10, whatever is set or plugged in.
    CScopedEnvironment com11("TARNEL_COM11", "/dev/pts/77");
    error.clear();
    EXPECT_EQ(transport::resolvePortName("COM11", &error), "");
    EXPECT_EQ(error, "'COM11' is no port name (COM1 to COM10)");
}

// One rule for what can never be a port, for the ports file and every
// command line alike.
TEST(PortNames, NamesThatCanNeverBePorts)
{
    const std::pair<const char*, bool> cases[] = {
        {"COM1", true},    {"COM10", true},
        {"com3", true},    {"/dev/ttyUSB0", true},
        {"ttyUSB0", true}, {"usb-FTDI_FT232R_A1-if00-port0", true},
        {"./COM0", true},  {"\\\\.\\COM3", true},
        {"CO", true},      {"", false},
        {"COM", false},    {"COM0", false},
        {"COM01", false},  {"COM1x", false},
        {"COM11", false},  {"com0", false},
        {"COM-1", false},  {"\\\\.\\COM0", false},
    };
    for (const auto& [name, mayBe] : cases) {
        EXPECT_EQ(transport::portNameError(name).empty(), mayBe) << name;
    }
    EXPECT_EQ(transport::comNameNumber("com10"), 10);
    EXPECT_EQ(transport::comNameNumber("COM11"), 0);
}

TEST(PortNames, ByIdNameOfALinkedDevice)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("ttyUSB0"), "");
    ASSERT_EQ(::mkdir(dir.file("by-id").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("../ttyUSB0", dir.file("by-id/usb-FTDI_FT232R_A1-if00-port0").c_str()), 0);
    EXPECT_EQ(transport::serialByIdName(dir.file("ttyUSB0"), dir.file("by-id")),
              "usb-FTDI_FT232R_A1-if00-port0");
    EXPECT_EQ(transport::serialByIdName(dir.file("by-id"), dir.file("by-id")), "");
}

// Every lookup under the device folder goes to TARNEL_DEV_DIR: the COM
// numbering, bare device names, the by-id names and the listing.
TEST(PortNames, DeviceFolderComesFromTheEnvironment)
{
    testsupport::TempDir dev;
    testsupport::CPtyPair usb;
    ASSERT_EQ(::symlink(usb.slavePath().c_str(), dev.file("ttyUSB0").c_str()), 0);
    testsupport::writeFile(dev.file("ttyS0"), "");
    ASSERT_EQ(::mkdir(dev.file("serial").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dev.file("serial/by-id").c_str(), 0700), 0);
    ASSERT_EQ(
        ::symlink("../../ttyUSB0", dev.file("serial/by-id/usb-FTDI_FT232R_A1-if00-port0").c_str()),
        0);
    CScopedEnvironment env(privateDeviceFolder(dev.path()));

    EXPECT_EQ(transport::deviceDir(), dev.path());
    std::string error;
    ASSERT_EQ(transport::resolvePortName("COM1", &error), dev.file("ttyUSB0")) << error;
    ASSERT_EQ(transport::resolvePortName("COM2", &error), dev.file("ttyS0")) << error;
    ASSERT_EQ(transport::resolvePortName("ttyS0", &error), dev.file("ttyS0")) << error;
    EXPECT_EQ(transport::resolvePortName("COM3", &error), "");
    EXPECT_NE(error.find(dev.path() + "/ttyUSB*"), std::string::npos) << error;
    EXPECT_NE(error.find("only 2 exist"), std::string::npos) << error;
    EXPECT_EQ(transport::serialByIdName(dev.file("ttyUSB0")), "usb-FTDI_FT232R_A1-if00-port0");

    const std::vector<transport::PortListing> list = transport::listPorts();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_TRUE(list[0].openable) << list[0].reason;
    EXPECT_EQ(list[0].byId, "usb-FTDI_FT232R_A1-if00-port0");
    EXPECT_EQ(list[1].path, dev.file("ttyS0"));
    EXPECT_FALSE(list[1].openable) << "a plain file is no serial device";
    EXPECT_EQ(list[2].path, "");
}

// Only the serial families are looked up by a bare name; a virtual console
// (tty2), the console or anything else has to be given as a path.
TEST(PortNames, BareNamesAreLookedUpOnlyForSerialFamilies)
{
    testsupport::TempDir dev;
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS2", "ttyAMA0", "rfcomm3", "tty2", "tty",
                             "console", "ttyprintk", "ttyUSBx", "pts"}) {
        testsupport::writeFile(dev.file(name), "");
    }
    CScopedEnvironment env(privateDeviceFolder(dev.path()));
    for (const char* name : {"ttyUSB0", "ttyACM1", "ttyS2", "ttyAMA0", "rfcomm3"}) {
        std::string error;
        EXPECT_EQ(transport::resolvePortName(name, &error), dev.file(name)) << error;
    }
    for (const char* name : {"tty2", "tty", "console", "ttyprintk", "ttyUSBx", "pts", "ttyUSB"}) {
        std::string error;
        EXPECT_EQ(transport::resolvePortName(name, &error), "") << name;
        EXPECT_NE(error.find("path"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(transport::resolvePortName("ttyUSB7", &error), "");
    EXPECT_NE(error.find("no such device in " + dev.path()), std::string::npos) << error;
}

TEST(PortNames, UnsetOrEmptyDeviceFolderIsDev)
{
    CScopedEnvironment unset("TARNEL_DEV_DIR", std::nullopt);
    EXPECT_EQ(transport::deviceDir(), "/dev");
    CScopedEnvironment empty("TARNEL_DEV_DIR", std::string());
    EXPECT_EQ(transport::deviceDir(), "/dev");
}

TEST(PortScanner, ListsTheOpenablePortsInOrderThenMinusOnes)
{
    testsupport::CPtyPair com2;
    testsupport::CPtyPair com5;
    testsupport::CPtyPair com7;
    PortEnvironment env({{2, com2.slavePath()}, {5, com5.slavePath()}, {7, com7.slavePath()}});
    platform::CSerialPort holder;  // another program's port is not available
    ASSERT_TRUE(holder.open(com7.slavePath()));

    CPortScanner scanner;
    const std::vector<int> expected = {2, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(scanner.scanPorts(), expected);
    // The probe leaves the port free for the real open.
    platform::CSerialPort after;
    EXPECT_TRUE(after.open(com2.slavePath())) << after.lastError();
}

TEST(PortScanner, NoOpenablePortGivesAListStartingWithMinusOne)
{
    PortEnvironment env({});
    CPortScanner scanner;
    const std::vector<int> ports = scanner.scanPorts();
    ASSERT_EQ(ports.size(), 11u);
    EXPECT_EQ(ports[0], -1);
}

TEST(PortScanner, ListingSaysWhereEachNameGoesAndWhyItCannotBeOpened)
{
    testsupport::CPtyPair free;
    testsupport::CPtyPair held;
    PortEnvironment env({{1, free.slavePath()}, {2, held.slavePath()}});
    platform::CSerialPort holder;
    ASSERT_TRUE(holder.open(held.slavePath()));

    const std::vector<transport::PortListing> list = transport::listPorts();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0].name, "COM1");
    EXPECT_EQ(list[0].path, free.slavePath());
    EXPECT_TRUE(list[0].openable) << list[0].reason;
    EXPECT_FALSE(list[1].openable);
    EXPECT_NE(list[1].reason.find("busy"), std::string::npos) << list[1].reason;
    EXPECT_EQ(list[9].name, "COM10");
    EXPECT_FALSE(list[9].openable);
    EXPECT_NE(list[9].reason.find("no such device"), std::string::npos) << list[9].reason;
}

}  // namespace
