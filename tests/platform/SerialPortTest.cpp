#include <chrono>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/SerialPort.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/PtyPair.h"

using platform::CSerialPort;
using platform::LineSettings;
using testsupport::openDescriptors;

namespace {

termios settingsOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    ::tcgetattr(fd, &t);
    ::close(fd);
    return t;
}

// Waits (in poll, never longer than a second) until `count` bytes are queued.
bool waitQueued(CSerialPort& port, int count)
{
    for (int i = 0; i < 100 && port.bytesWaiting() < count; ++i) {
        port.wait(10, true, false);
    }
    return port.bytesWaiting() == count;
}

class SerialPort : public ::testing::Test {
protected:
    void openRaw()
    {
        ASSERT_TRUE(m_port.open(m_pty.slavePath())) << m_port.lastError();
        ASSERT_TRUE(m_port.setLine({19200, 8, 0, 0})) << m_port.lastError();
    }
    testsupport::CPtyPair m_pty;
    CSerialPort m_port;
};

TEST_F(SerialPort, IsExclusiveToOneOpenerUntilClosed)
{
    ASSERT_TRUE(m_port.open(m_pty.slavePath())) << m_port.lastError();
    CSerialPort second;
    EXPECT_FALSE(second.open(m_pty.slavePath()));
    EXPECT_NE(second.lastError().find("is busy"), std::string::npos) << second.lastError();
    EXPECT_NE(second.lastError().find("this program"), std::string::npos) << second.lastError();
    EXPECT_FALSE(second.isOpen());

    EXPECT_TRUE(m_port.close());
    EXPECT_TRUE(second.open(m_pty.slavePath())) << second.lastError();
}

// Another opener that holds the port with TIOCEXCL alone keeps it, also
// against a privileged open (which TIOCEXCL does not stop): the port is
// refused as busy and left as it was, exclusive mode and settings included.
TEST_F(SerialPort, PortInAnotherOpenersExclusiveModeIsLeftUntouched)
{
    const int holder =
        ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(holder, &before), 0);
    const int descriptors = openDescriptors();

    EXPECT_FALSE(m_port.open(m_pty.slavePath()));
    EXPECT_FALSE(m_port.isOpen());
    EXPECT_NE(m_port.lastError().find("is busy"), std::string::npos) << m_port.lastError();
    EXPECT_NE(m_port.lastError().find("this program"), std::string::npos) << m_port.lastError();
    EXPECT_FALSE(m_port.raiseDtr());
    const std::uint8_t byte = 0x41;
    EXPECT_EQ(m_port.write(&byte, 1, 100), 0u);
    EXPECT_TRUE(m_port.close());

    EXPECT_TRUE(m_pty.drain().empty());
    int exclusive = 0;
    ASSERT_EQ(::ioctl(holder, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    termios after{};
    ASSERT_EQ(::tcgetattr(holder, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(openDescriptors(), descriptors);
    ::close(holder);
}

// The exclusive mode open sets is cleared by close.
TEST_F(SerialPort, CloseClearsTheExclusiveModeOpenSet)
{
    openRaw();
    const int other = ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (other < 0) {
        GTEST_SKIP() << "needs the privilege to open past TIOCEXCL";
    }
    int exclusive = 0;
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    EXPECT_TRUE(m_port.close());
    ASSERT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(other);
}

TEST_F(SerialPort, OpenFailuresNameTheDeviceAndLeaveNothingOpen)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("plain"), "x");
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {dir.file("missing"), "no such device"},
        {dir.file("plain"), "is not a serial device"},
        {"/dev/null", "is not a serial device"},
    };
    const int before = openDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CSerialPort port;
        EXPECT_FALSE(port.open(c.path));
        EXPECT_FALSE(port.isOpen());
        EXPECT_NE(port.lastError().find(c.path), std::string::npos) << port.lastError();
        EXPECT_NE(port.lastError().find(c.expected), std::string::npos) << port.lastError();
    }
    EXPECT_EQ(openDescriptors(), before);
}

// A user outside the device's group is told which group and how to join it.
TEST_F(SerialPort, PermissionDeniedNamesTheGroupAndHowToJoinIt)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to open the device as an unprivileged user";
    }
    const testsupport::NobodyRun run = testsupport::runAsNobody([this] {
        CSerialPort port;
        return port.open(m_pty.slavePath()) ? std::string("opened") : port.lastError();
    });
    ASSERT_TRUE(run.gaveUpRoot && run.exitStatus == 0);
    const std::string& text = run.text;

    const struct stat st = [&] {
        struct stat s {};
        ::stat(m_pty.slavePath().c_str(), &s);
        return s;
    }();
    const std::string group =
        ::getgrgid(st.st_gid) ? ::getgrgid(st.st_gid)->gr_name : std::to_string(st.st_gid);
    EXPECT_NE(text.find("permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("group '" + group + "'"), std::string::npos) << text;
    EXPECT_NE(text.find("sudo usermod -aG " + group + " $USER"), std::string::npos) << text;
    EXPECT_NE(text.find("log in again"), std::string::npos) << text;
}

// A descriptor closed behind the port's back is not closed again, also when
// another file has taken its number; the port then counts as closed.
TEST(SerialPortClose, LeavesADescriptorThatIsNoLongerThePortsAlone)
{
    for (const bool reused : {false, true}) {
        SCOPED_TRACE(reused);
        testsupport::CPtyPair pty;
        CSerialPort port;
        ASSERT_TRUE(port.open(pty.slavePath())) << port.lastError();
        const int fd = port.descriptor();
        ASSERT_EQ(::close(fd), 0);
        int other = -1;
        if (reused) {
            other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);  // the lowest free number
            ASSERT_EQ(other, fd);
        }
        EXPECT_TRUE(port.close());
        EXPECT_FALSE(port.isOpen());
        EXPECT_TRUE(port.path().empty());
        if (reused) {
            EXPECT_NE(::fcntl(other, F_GETFD), -1);
            ::close(other);
        }
    }
}

TEST_F(SerialPort, SetsRawEightNOneAndRestoresTheOriginalSettingsOnClose)
{
    const termios original = settingsOf(m_pty.slavePath());
    ASSERT_NE(original.c_lflag & ICANON, 0u);

    openRaw();
    LineSettings back;
    ASSERT_TRUE(m_port.getLine(back));
    EXPECT_EQ(back.baudRate, 19200u);
    EXPECT_EQ(back.byteSize, 8);
    EXPECT_EQ(back.parity, 0);
    EXPECT_EQ(back.stopBits, 0);
    const termios raw = settingsOf(m_pty.slavePath());
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, tcflag_t(CS8));

    // Bytes pass unchanged: no echo, no line editing, no CR/LF mapping.
    m_pty.send({'\r', '\n', 0x03, 0x11});
    ASSERT_TRUE(waitQueued(m_port, 4));
    std::uint8_t got[4] = {};
    EXPECT_EQ(m_port.readQueued(got, 4), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 4),
              (std::vector<std::uint8_t>{'\r', '\n', 0x03, 0x11}));
    EXPECT_TRUE(m_pty.drain(20).empty());

    ASSERT_TRUE(m_port.close());
    const termios restored = settingsOf(m_pty.slavePath());
    EXPECT_EQ(restored.c_lflag, original.c_lflag);
    EXPECT_EQ(restored.c_iflag, original.c_iflag);
    EXPECT_EQ(cfgetospeed(&restored), cfgetospeed(&original));
}

TEST_F(SerialPort, RefusesSettingsTheDriverCannotTakeAndKeepsThePreviousOnes)
{
    openRaw();
    const struct {
        LineSettings settings;
        std::string expected;
    } cases[] = {
        {{12345, 8, 0, 0}, "unsupported baud rate 12345"},
        {{19200, 9, 0, 0}, "unsupported data bits"},
        {{19200, 8, 7, 0}, "unsupported parity"},
        {{19200, 8, 0, 1}, "unsupported stop-bit"},
        // A pseudo-terminal keeps 8 data bits whatever is asked: the read-back
        // check must notice.
        {{9600, 7, 0, 0}, "did not take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_FALSE(m_port.setLine(c.settings));
        EXPECT_NE(m_port.lastError().find(c.expected), std::string::npos) << m_port.lastError();
    }
    LineSettings back;
    ASSERT_TRUE(m_port.getLine(back));
    EXPECT_EQ(back.byteSize, 8);
}

TEST_F(SerialPort, KeepsTheHardwareHandshakeAsTheDriverHadIt)
{
    for (const bool handshake : {true, false}) {
        SCOPED_TRACE(handshake);
        {
            const int fd = ::open(m_pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios t{};
            ::tcgetattr(fd, &t);
            t.c_cflag = handshake ? (t.c_cflag | CRTSCTS) : (t.c_cflag & ~CRTSCTS);
            ::tcsetattr(fd, TCSANOW, &t);
            ::close(fd);
        }
        if (((settingsOf(m_pty.slavePath()).c_cflag & CRTSCTS) != 0) != handshake) {
            GTEST_SKIP() << "this pseudo-terminal does not keep CRTSCTS";
        }
        openRaw();
        EXPECT_EQ((settingsOf(m_pty.slavePath()).c_cflag & CRTSCTS) != 0, handshake);
        m_port.close();
    }
}

// A far end that takes nothing (a line held off by handshake): the write
// gives up after its time and reports only what went out.
TEST_F(SerialPort, WriteThatCannotGoOutEndsShortAfterItsTime)
{
    openRaw();
    const std::vector<std::uint8_t> bytes(1 << 20, 0x55);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t written = m_port.write(bytes.data(), bytes.size(), 100);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(written, bytes.size());
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::milliseconds(900));
    EXPECT_NE(m_port.lastError().find("not taken"), std::string::npos) << m_port.lastError();
}

}  // namespace
