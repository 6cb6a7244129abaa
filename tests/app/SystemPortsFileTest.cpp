// The desktop's port list resolves COM names as the command line does: a
// name the ports file fixes is the adapter it names, whatever the order of
// the devices.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CSystemPortScan.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/PtyPair.h"

namespace {

using testsupport::CDeviceFolder;
using testsupport::CScopedEnvironment;

constexpr const char* kAdapterA = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
constexpr const char* kAdapterB = "usb-Prolific_PL2303_B77-if00-port0";

TEST(SystemPortsFile, PortsFileNamesReachTheDesktopsList)
{
    testsupport::CPtyPair a;
    testsupport::CPtyPair b;
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    dev.addById(kAdapterA, "ttyUSB0");
    dev.addNode("ttyUSB1", b.slavePath());
    const std::string linkB = dev.addById(kAdapterB, "ttyUSB1");
    dev.writePortsFile("COM1 = " + linkB + "\nCOM7 = usb-Away-if00-port0\n");
    CScopedEnvironment env(dev.environment());

    app::CSystemPortScan scan;
    // COM1 is adapter B by the file, COM2 the 2nd device (B too), COM7 an
    // adapter that is not plugged in.
    const std::vector<int> expected = {1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(scan.scanPorts(), expected);
    EXPECT_EQ(scan.describePort("COM1"), "COM1: " + linkB + " (" + kAdapterB + ")");
    EXPECT_EQ(scan.describePort("COM7"),
              "COM7: " + dev.byIdDir() + "/usb-Away-if00-port0 (no such device)");
}

TEST(SystemPortsFile, BrokenPortsFileIsShownWhereNoPortIsFound)
{
    testsupport::CPtyPair a;
    CDeviceFolder dev;
    dev.addNode("ttyUSB0", a.slavePath());
    dev.writePortsFile("COM1 = /dev/ttyS0\nCOM1 = /dev/ttyS1\n");
    CScopedEnvironment env(dev.environment());

    app::CSystemPortScan scan;
    EXPECT_EQ(scan.scanPorts().front(), -1) << "no name is guessed past the broken line";
    const std::string text = scan.describeNoPort();
    EXPECT_NE(text.find(dev.portsFile() + ":2: COM1 is given twice (also on line 1)"),
              std::string::npos)
        << text;
}

}  // namespace
