#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/CWin32SerialPort.h"
#include "platform/win32/LineDcb.h"

// What the Win32 port does without a serial device: the refusals of open
// and the wake-up of a waiter. Its work on a line is tested against a
// pseudo-terminal that wine shows as a COM port.
namespace {

using platform::win32::CWin32SerialPort;
using Wait = platform::ISerialPort::Wait;

class Win32SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder =
            std::filesystem::temp_directory_path() /
            (std::string("tarnel-") + test->name() + "-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::filesystem::path m_folder;
};

TEST_F(Win32SerialPortTest, MissingDeviceIsNamed)
{
    CWin32SerialPort port;
    const std::string path = (m_folder / "COM77").string();
    EXPECT_FALSE(port.open(path));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.path(), "");
    EXPECT_EQ(port.lastError().rfind(path + ": no such device (CreateFile: ", 0), 0u)
        << port.lastError();
}

// A file opens but is no serial port: open fails, lets the handle and the
// port's lock go, and says why each time.
TEST_F(Win32SerialPortTest, FileIsNoSerialDeviceAndIsLetGo)
{
    const std::filesystem::path file = m_folder / "plain.txt";
    std::ofstream(file) << "not a port";
    CWin32SerialPort port;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(port.open(file.string()));
        EXPECT_FALSE(port.isOpen());
        EXPECT_NE(port.lastError().find("not a serial device (GetCommState: "), std::string::npos)
            << "attempt " << attempt << ": " << port.lastError();
    }
    // Share mode 0 would keep a handle that was left open from this delete.
    EXPECT_TRUE(::DeleteFileW(file.c_str())) << ::GetLastError();
}

TEST_F(Win32SerialPortTest, CloseOfClosedPortSucceeds)
{
    CWin32SerialPort port;
    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(Win32SerialPortTest, WakeUpEndsTheWaitUntilCleared)
{
    CWin32SerialPort port;
    port.wakeWaiter();  // no event yet: nothing to wake, nothing kept
    ASSERT_TRUE(port.clearWake());
    EXPECT_EQ(port.wait(0, false, true), Wait::TimedOut);
    port.wakeWaiter();
    EXPECT_EQ(port.wait(-1, false, true), Wait::Woken);
    EXPECT_EQ(port.wait(-1, false, true), Wait::Woken) << "a wake-up holds until cleared";
    ASSERT_TRUE(port.clearWake());
    EXPECT_EQ(port.wait(20, false, true), Wait::TimedOut);
}

// The set-up changes the line settings and switches XON/XOFF off; every
// other field and bit is the driver's: hardware handshake, DTR and RTS
// control, the characters and limits, whatever the driver reported.
TEST(LineDcb, ChangesTheLineSettingsAndXonXoffAlone)
{
    for (const unsigned char pattern : {0xFF, 0x00, 0xA5, 0x5A}) {
        DCB driver;
        std::memset(&driver, pattern, sizeof driver);
        driver.DCBlength = sizeof driver;

        const DCB line = platform::win32::lineDcb(driver, {19200, 8, NOPARITY, ONESTOPBIT});
        DCB expected = driver;
        expected.BaudRate = 19200;
        expected.ByteSize = 8;
        expected.Parity = NOPARITY;
        expected.StopBits = ONESTOPBIT;
        expected.fTXContinueOnXoff = FALSE;
        expected.fOutX = FALSE;
        expected.fInX = FALSE;
        EXPECT_EQ(line.fOutxCtsFlow, driver.fOutxCtsFlow) << "hardware handshake, " << +pattern;
        EXPECT_EQ(line.fRtsControl, driver.fRtsControl) << +pattern;
        EXPECT_EQ(line.fDtrControl, driver.fDtrControl) << +pattern;
        EXPECT_FALSE(line.fTXContinueOnXoff) << +pattern;
        EXPECT_EQ(std::memcmp(&line, &expected, sizeof line), 0)
            << "another field changed, from bytes " << +pattern;
    }
}

}  // namespace
