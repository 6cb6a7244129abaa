#include <string>

#include <gtest/gtest.h>

#include "app/CSystemPortScan.h"
#include "platform/DeviceState.h"
#include "tests/support/Environment.h"

// Devices of the Win32 device namespace (\\.\COM3) are no files: whether one
// is there is the system's list of DOS devices, read without opening any.
// NUL is a device every system has; no test here names a serial port, so
// none of the machine's is reached.
namespace {

using platform::DeviceState;
using platform::deviceState;

TEST(DeviceState, DeviceNamespaceNamesAreLookedUpAsDosDevices)
{
    EXPECT_EQ(deviceState("\\\\.\\NUL"), DeviceState::Present);
    EXPECT_EQ(deviceState("//./NUL"), DeviceState::Present);
    EXPECT_EQ(deviceState("\\\\.\\TarnelNoSuchDevice"), DeviceState::Missing);
}

TEST(DeviceState, PortTooltipTellsOfADeviceThatIsThere)
{
    testsupport::CScopedEnvironment port("TARNEL_COM5", "\\\\.\\NUL");
    EXPECT_EQ(app::CSystemPortScan().describePort("COM5"), "COM5: \\\\.\\NUL");
    testsupport::CScopedEnvironment missing("TARNEL_COM5", "\\\\.\\TarnelNoSuchDevice");
    EXPECT_EQ(app::CSystemPortScan().describePort("COM5"),
              "COM5: \\\\.\\TarnelNoSuchDevice (no such device)");
}

}  // namespace
