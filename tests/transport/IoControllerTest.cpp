// The channel takes its port from outside; port names are resolved here
// for every port, the in-memory line included.
#include <string>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "tests/support/Environment.h"
#include "transport/CSerialComm.h"

using transport::CSerialComm;

namespace {

TEST(IoController, OpensAGivenPortByItsResolvedName)
{
    platform::CVirtualClock clock;
    platform::CMemoryFarEnd far(clock, "/memory/COM3");
    CSerialComm comm(clock, far.makePort());
    const testsupport::CScopedEnvironment com3("TARNEL_COM3", "/memory/COM3");

    EXPECT_EQ(comm.open("COM3"), 1) << comm.lastError();
    EXPECT_EQ(comm.portName(), "COM3");
    EXPECT_EQ(comm.devicePath(), "/memory/COM3");
    EXPECT_TRUE(far.deviceOpen());
    EXPECT_EQ(far.dtrRaises(), 1u);  // the serial open raises DTR
    EXPECT_TRUE(comm.lastError().empty());
    EXPECT_EQ(comm.close(), 1);
    EXPECT_TRUE(comm.portName().empty());
    EXPECT_FALSE(far.deviceOpen());

    // A name that maps to no device never reaches the port.
    EXPECT_EQ(comm.open("tty2"), 0);
    EXPECT_NE(comm.lastError().find("'tty2' is neither a port name"), std::string::npos)
        << comm.lastError();
    EXPECT_EQ(comm.open("/memory/COM4"), 0);
    EXPECT_EQ(comm.lastError(), "/memory/COM4: no such device");
    EXPECT_EQ(far.dtrRaises(), 1u);
}

// A close the system refuses keeps the port open and its name.
TEST(IoController, RefusedCloseKeepsTheNameAndTheOpenPort)
{
    platform::CMemoryFarEnd far;
    CSerialComm comm(platform::systemClock(), far.makePort());
    ASSERT_EQ(comm.open("/memory/kora"), 1);
    far.failNextClose("Input/output error");
    EXPECT_EQ(comm.close(), 0);
    EXPECT_EQ(comm.isOpen(), 1);
    EXPECT_EQ(comm.portName(), "/memory/kora");
    EXPECT_EQ(comm.lastError(), "/memory/kora: close: Input/output error");
    EXPECT_EQ(comm.close(), 1);
    EXPECT_TRUE(comm.portName().empty());
    EXPECT_TRUE(comm.devicePath().empty());
}

}  // namespace
