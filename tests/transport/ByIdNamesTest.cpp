#include <string>

#include <gtest/gtest.h>

#include "tests/support/DeviceFolder.h"
#include "tests/support/PtyPair.h"
#include "transport/ByIdNames.h"

namespace {

using testsupport::CDeviceFolder;
using testsupport::CScopedEnvironment;
using transport::DeviceIdentity;

constexpr const char* kFtdi = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
constexpr const char* kAcm = "usb-Kora_Bridge-if00";

// Three devices as a machine has them: a USB adapter (its node a link to a
// pseudo-terminal, as the tests' devices are), a CDC-ACM modem with no
// serial number, and an on-board port without by-id link.
class ByIdNames : public ::testing::Test {
protected:
    ByIdNames() : m_env(m_dev.environment())
    {
        m_dev.addNode("ttyUSB0", m_pty.slavePath());
        m_dev.addById(kFtdi, "ttyUSB0");
        m_dev.addUsbTty("ttyUSB0", "0403", "6001", "A10K2B7X");
        m_dev.addNode("ttyACM0");
        m_dev.addById(kAcm, "ttyACM0");
        m_dev.addUsbTty("ttyACM0", "2e8a", "000a", "");
        m_dev.addNode("ttyS0");
        m_dev.addOnBoardTty("ttyS0");
        m_dev.addNode("ttyUSB1");  // no sysfs entry, no by-id link
    }

    testsupport::CPtyPair m_pty;
    CDeviceFolder m_dev;
    CScopedEnvironment m_env;
};

TEST_F(ByIdNames, FoldersComeFromTheEnvironment)
{
    EXPECT_EQ(transport::byIdFolder(), m_dev.byIdDir());
    EXPECT_EQ(transport::sysfsDir(), m_dev.sysfsDir());
    CScopedEnvironment unset("TARNEL_SYSFS_DIR", std::nullopt);
    EXPECT_EQ(transport::sysfsDir(), "/sys");
    CScopedEnvironment empty("TARNEL_SYSFS_DIR", std::string());
    EXPECT_EQ(transport::sysfsDir(), "/sys");
}

TEST_F(ByIdNames, LinkNamesWithoutTheirFolder)
{
    EXPECT_EQ(transport::byIdLinkPath(kFtdi), m_dev.byIdDir() + "/" + kFtdi);
    EXPECT_EQ(transport::byIdLinkPath(kAcm), m_dev.byIdDir() + "/" + kAcm);
    for (const char* name : {"", ".", "..", "usb-FTDI_FT232R_OTHER-if00-port0", "ttyUSB0",
                             "../ttyUSB0", "serial/by-id/usb-Kora_Bridge-if00"}) {
        EXPECT_EQ(transport::byIdLinkPath(name), "") << name;
    }
}

TEST_F(ByIdNames, IdentityOfEachKindOfDevice)
{
    struct Case {
        std::string path;
        DeviceIdentity expected;
    };
    const Case cases[] = {
        {m_dev.devDir() + "/ttyUSB0", {kFtdi, "A10K2B7X", "0403", "6001"}},
        {m_dev.byIdDir() + "/" + kFtdi, {kFtdi, "A10K2B7X", "0403", "6001"}},
        {m_dev.devDir() + "/ttyACM0", {kAcm, "", "2e8a", "000a"}},
        {m_dev.devDir() + "/ttyS0", {}},
        {m_dev.devDir() + "/ttyUSB1", {}},
        {m_pty.slavePath(), {kFtdi, "", "", ""}},  // the same device, under a name sysfs lacks
        {m_dev.devDir() + "/ttyUSB9", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const DeviceIdentity identity = transport::deviceIdentity(c.path);
        EXPECT_EQ(identity.byId, c.expected.byId) << c.path;
        EXPECT_EQ(identity.serialNumber, c.expected.serialNumber) << c.path;
        EXPECT_EQ(identity.vendorId, c.expected.vendorId) << c.path;
        EXPECT_EQ(identity.productId, c.expected.productId) << c.path;
    }
}

// A loop of links ends the search instead of the program.
TEST_F(ByIdNames, LinkLoopGivesNoIdentity)
{
    const std::string a = m_dev.addNode("loopA", m_dev.devDir() + "/loopB");
    m_dev.addNode("loopB", a);
    const DeviceIdentity identity = transport::deviceIdentity(a);
    EXPECT_EQ(identity.byId, "");
    EXPECT_EQ(identity.vendorId, "");
}

}  // namespace
