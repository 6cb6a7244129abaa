#include <string>

#include <gtest/gtest.h>

#include "tests/support/PtyPair.h"
#include "transport/CSerialComm.h"

// The channel on a pseudo-terminal (the memory-line cases are in
// SerialCommTest.cpp, which also runs on Windows).
using transport::CSerialComm;

namespace {

// Exclusive access is the device's: a second opener of a pseudo-terminal
// the channel holds is refused.
TEST(SerialCommOverPty, SecondOpenerOfTheSamePortIsRefused)
{
    testsupport::CPtyPair pty;
    CSerialComm comm;
    ASSERT_EQ(comm.open(pty.slavePath()), 1) << comm.lastError();
    CSerialComm other;
    EXPECT_EQ(other.open(pty.slavePath()), 0);
    EXPECT_NE(other.lastError().find("busy"), std::string::npos) << other.lastError();
    EXPECT_EQ(other.isOpen(), 0);
}

}  // namespace
