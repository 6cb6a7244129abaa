#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Clock.h"
#include "platform/win32/CWin32SerialPort.h"
#include "tests/support/WaitUntil.h"
#include "transport/CSerialComm.h"

// The Win32 port on a line: a pseudo-terminal that wine shows as a COM port,
// whose far end echoes every byte (tests/windows/echo-line names it in
// TARNEL_TEST_LINE). The line keeps what a test before left unread, so each
// test purges first.
namespace {

using platform::win32::CWin32SerialPort;
using transport::CSerialComm;
using transport::CSerialCommState;
using Wait = platform::ISerialPort::Wait;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

double processCpuSeconds()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

class Win32SerialLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* line = std::getenv("TARNEL_TEST_LINE");
        if (line == nullptr || *line == '\0') {
            GTEST_SKIP() << "no TARNEL_TEST_LINE: run through tests/windows/echo-line";
        }
        m_path = line;
    }

    // Until `count` echoed bytes are queued.
    static bool awaitQueued(CWin32SerialPort& port, int count)
    {
        return testsupport::waitUntil([&] {
            port.wait(50, true, false);
            return port.bytesWaiting() >= count;
        });
    }

    std::string m_path;
};

TEST_F(Win32SerialLine, OpensAloneAndTakesTheLineSettings)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    EXPECT_EQ(port.path(), m_path);
    CWin32SerialPort second;
    EXPECT_FALSE(second.open(m_path));
    EXPECT_NE(second.lastError().find(m_path + " is busy"), std::string::npos)
        << second.lastError();

    EXPECT_TRUE(port.raiseDtr());
    platform::LineSettings line;
    for (const platform::LineSettings set :
         {platform::LineSettings{9600, 8, 0, 2}, platform::LineSettings{19200, 8, 0, 0}}) {
        ASSERT_TRUE(port.setLine(set)) << port.lastError();
        EXPECT_EQ(port.baudRate(), set.baudRate);
        ASSERT_TRUE(port.getLine(line)) << port.lastError();
        EXPECT_EQ(line, set);
    }
    // A pseudo-terminal keeps 8 data bits and no parity, though it would take
    // the rate and the stop bits: the read-back sees it, and the settings
    // before come back whole.
    EXPECT_FALSE(port.setLine({9600, 7, 2, 2}));
    EXPECT_NE(port.lastError().find("the driver did not take the line settings"), std::string::npos)
        << port.lastError();
    ASSERT_TRUE(port.getLine(line));
    EXPECT_EQ(line, (platform::LineSettings{19200, 8, 0, 0}));
    EXPECT_EQ(port.baudRate(), 19200u);
    EXPECT_FALSE(port.setLine({19200, 9, 0, 0}));
    EXPECT_NE(port.lastError().find("unsupported data bits 9"), std::string::npos);

    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(second.open(m_path)) << second.lastError();
}

TEST_F(Win32SerialLine, EchoedBytesAreCountedTakenAndPurged)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    ASSERT_TRUE(port.setLine({19200, 8, 0, 0})) << port.lastError();
    ASSERT_TRUE(port.purgeInput());
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(port.write(hello, sizeof hello, 2000), sizeof hello) << port.lastError();
    ASSERT_TRUE(awaitQueued(port, 5)) << port.bytesWaiting();
    std::uint8_t got[8] = {};
    ASSERT_EQ(port.readQueued(got, 3), 3u);
    EXPECT_EQ(std::string(got, got + 3), "hel");
    EXPECT_EQ(port.bytesWaiting(), 2);
    EXPECT_EQ(port.takeLineErrors(), 0u);
    EXPECT_TRUE(port.purgeInput());
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(port.readQueued(got, sizeof got), 0u) << "a read never waits";
}

TEST_F(Win32SerialLine, WaitEndsOnInputOnWakeUpAndOnTime)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    ASSERT_TRUE(port.setLine({19200, 8, 0, 0}));
    ASSERT_TRUE(port.purgeInput());
    ASSERT_TRUE(port.clearWake());

    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(200));
        port.wakeWaiter();
    });
    EXPECT_EQ(port.wait(-1, true, true), Wait::Woken);
    waker.join();
    ASSERT_TRUE(port.clearWake());

    const auto start = steady_clock::now();
    EXPECT_EQ(port.wait(300, true, true), Wait::TimedOut);
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));

    const std::uint8_t one = 0x5A;
    ASSERT_EQ(port.write(&one, 1, 2000), 1u);
    EXPECT_EQ(port.wait(10000, true, true), Wait::Readable);
    EXPECT_TRUE(awaitQueued(port, 1));
}

// A wait on a quiet line sleeps: also where the driver gives no comm events
// (wine on a pseudo-terminal ends every WaitCommEvent at once), it must not
// spin on them.
TEST_F(Win32SerialLine, QuietWaitCostsLittleCpu)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    ASSERT_TRUE(port.setLine({19200, 8, 0, 0}));
    ASSERT_TRUE(port.purgeInput());
    ASSERT_TRUE(port.clearWake());
    const double before = processCpuSeconds();
    EXPECT_EQ(port.wait(2000, true, true), Wait::TimedOut);
    const double used = processCpuSeconds() - before;
    EXPECT_LT(used, 0.2) << "a 2 s wait took " << used << " s of CPU";
}

// The channel and its reader on the Win32 port: reads with their time-out,
// and a reader whose wait for input a stop ends at once.
TEST_F(Win32SerialLine, ChannelReadsAndItsReaderStops)
{
    CSerialComm comm(platform::systemClock(), std::make_unique<CWin32SerialPort>());
    ASSERT_EQ(comm.open(m_path), 1) << comm.lastError();
    ASSERT_EQ(comm.setState(CSerialCommState(19200, 8, 0, 0)), 1) << comm.lastError();
    comm.purge(0);
    comm.setTimeout(2000);
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(comm.write(abc, 3), 3u) << comm.lastError();
    std::uint8_t got[3] = {};
    ASSERT_EQ(comm.read(got, 3), 3u) << comm.lastError();
    EXPECT_EQ(std::string(got, got + 3), "abc");

    comm.setTimeout(200);
    EXPECT_EQ(comm.read(got, 1), 0u);
    EXPECT_EQ(comm.timedOut(), 1);

    std::atomic<int> calls{0};
    comm.setTimeout(2000);
    ASSERT_EQ(comm.startReader(
                  [&](int, std::uint32_t) {
                      std::uint8_t byte = 0;
                      if (comm.read(&byte, 1) == 1) {
                          ++calls;
                      }
                  },
                  0, 1),
              1)
        << comm.lastError();
    ASSERT_EQ(comm.write(abc, 1), 1u);
    EXPECT_TRUE(testsupport::waitUntil([&] { return calls.load() == 1; }));
    // The reader waits for input now; stopping it must not wait for a byte.
    const auto start = steady_clock::now();
    EXPECT_EQ(comm.stopReader(), 1);
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
    EXPECT_EQ(comm.close(), 1);
}

}  // namespace
