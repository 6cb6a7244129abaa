#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// The Linux processes of this program's wine prefix, seen through wine's Z:
// drive (the server opens the files, so /proc/self would be the server).
// The pid of the one whose name begins with `name` and whose WINEPREFIX is
// this program's; empty when none is found.
std::string prefixProcess(const std::string& name)
{
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') {
        return {};
    }
    const std::string wanted = std::string("WINEPREFIX=") + prefix;
    WIN32_FIND_DATAA entry{};
    const HANDLE found = ::FindFirstFileA("Z:\\proc\\*", &entry);
    if (found == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string pid;
    do {
        const std::string candidate = entry.cFileName;
        if (candidate.empty() || candidate[0] < '0' || candidate[0] > '9') {
            continue;
        }
        std::string comm;
        std::ifstream("Z:\\proc\\" + candidate + "\\comm") >> comm;
        if (comm.rfind(name, 0) != 0) {
            continue;
        }
        std::ifstream variables("Z:\\proc\\" + candidate + "\\environ", std::ios::binary);
        for (std::string var; std::getline(variables, var, '\0');) {
            if (var == wanted) {
                pid = candidate;
            }
        }
    } while (pid.empty() && ::FindNextFileA(found, &entry));
    ::FindClose(found);
    return pid;
}

// CPU time of a Linux process's main thread in nanoseconds
// (/proc/<pid>/schedstat; the process times wine reports count in clock
// ticks of 10 ms). -1 when it cannot be read.
double threadCpuSeconds(const std::string& pid)
{
    double ns = -1e9;
    std::ifstream("Z:\\proc\\" + pid + "\\schedstat") >> ns;
    return ns / 1e9;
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

// A wait that begins on an empty queue and ends on a byte: where the driver
// has no comm events, the wait itself has read that byte (a read of one byte
// is what waits there). It must be counted, read before what came after it,
// and dropped by a purge.
TEST_F(Win32SerialLine, ByteTheWaitTookIsCountedReadFirstAndPurged)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    ASSERT_TRUE(port.setLine({19200, 8, 0, 0}));
    ASSERT_TRUE(port.purgeInput());
    ASSERT_TRUE(port.clearWake());
    // The byte is echoed while the wait is on.
    auto waitFor = [&](std::uint8_t byte) {
        std::thread writer([&] {
            std::this_thread::sleep_for(milliseconds(100));
            port.write(&byte, 1, 2000);
        });
        const Wait result = port.wait(10000, true, true);
        writer.join();
        return result;
    };
    ASSERT_EQ(waitFor('x'), Wait::Readable);
    EXPECT_EQ(port.bytesWaiting(), 1);
    // Kept through later waits: one that ends at once on it, one woken.
    EXPECT_EQ(port.wait(10000, true, true), Wait::Readable);
    port.wakeWaiter();
    EXPECT_EQ(port.wait(10000, true, true), Wait::Woken);
    ASSERT_TRUE(port.clearWake());
    EXPECT_EQ(port.wait(0, true, true), Wait::Readable);

    const std::uint8_t more[] = {'y', 'z'};
    ASSERT_EQ(port.write(more, 2, 2000), 2u);
    ASSERT_TRUE(awaitQueued(port, 3)) << port.bytesWaiting();
    EXPECT_EQ(port.bytesWaiting(), 3);
    std::uint8_t got[4] = {};
    ASSERT_EQ(port.readQueued(got, 2), 2u);
    EXPECT_EQ(std::string(got, got + 2), "xy");
    ASSERT_EQ(port.readQueued(got, sizeof got), 1u);
    EXPECT_EQ(got[0], 'z');
    EXPECT_EQ(port.bytesWaiting(), 0);

    ASSERT_EQ(waitFor('p'), Wait::Readable);
    ASSERT_EQ(port.bytesWaiting(), 1);
    EXPECT_TRUE(port.purgeInput());
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(port.readQueued(got, sizeof got), 0u);
    EXPECT_EQ(port.wait(200, true, true), Wait::TimedOut);

    // A byte taken by a wait does not outlive the port's open.
    ASSERT_EQ(waitFor('c'), Wait::Readable);
    ASSERT_TRUE(port.close());
    EXPECT_EQ(port.bytesWaiting(), -1) << "a closed port has nothing to read";
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_EQ(port.readQueued(got, sizeof got), 0u);
}

// Many short waits, ended by their limit or a wake-up, while bytes stream
// in: a wait that is given up while its byte arrives keeps the byte, so
// every byte comes out once and in order.
TEST_F(Win32SerialLine, BurstThroughShortWaitsLosesAndRepeatsNothing)
{
    CWin32SerialPort port;
    ASSERT_TRUE(port.open(m_path)) << port.lastError();
    ASSERT_TRUE(port.setLine({19200, 8, 0, 0}));
    ASSERT_TRUE(port.purgeInput());
    ASSERT_TRUE(port.clearWake());
    constexpr int kBytes = 1500;
    std::vector<std::uint8_t> sent(kBytes);
    for (int i = 0; i < kBytes; ++i) {
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        std::minstd_rand pick(1);
        for (std::size_t at = 0; at < sent.size();) {
            const std::size_t n = std::min<std::size_t>(1 + pick() % 4, sent.size() - at);
            port.write(sent.data() + at, n, 2000);
            at += n;
            std::this_thread::sleep_for(std::chrono::microseconds(pick() % 3000));
            if (pick() % 4 == 0) {
                port.wakeWaiter();
            }
        }
        writing = false;
    });
    std::vector<std::uint8_t> got;
    std::minstd_rand pick(2);
    const auto giveUp = steady_clock::now() + std::chrono::seconds(30);
    while (got.size() < sent.size() && steady_clock::now() < giveUp) {
        if (port.wait(static_cast<int>(pick() % 3), true, true) == Wait::Woken) {
            port.clearWake();
        }
        std::uint8_t buffer[16];
        const int queued = port.bytesWaiting();
        ASSERT_GE(queued, 0) << port.lastError();
        if (queued > 0) {
            const std::size_t n = port.readQueued(buffer, sizeof buffer);
            got.insert(got.end(), buffer, buffer + n);
        }
    }
    writer.join();
    ASSERT_FALSE(writing.load());
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "first difference at "
                             << (std::mismatch(got.begin(), got.end(), sent.begin()).first -
                                 got.begin());
    EXPECT_EQ(port.wait(200, true, true), Wait::TimedOut);
    EXPECT_EQ(port.bytesWaiting(), 0);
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

    // Finer: the waiting thread and wine's server, which answers every look
    // at the queue (a wait that looks every 5 ms costs 12-18 ms here and
    // 18-26 ms there in 2 s; one that sleeps about 0.3 and 5 ms). The server
    // serves the other programs of the prefix too: the quietest of three
    // waits counts.
    const std::string self = prefixProcess("win32_line_test");
    const std::string server = prefixProcess("wineserver");
    if (self.empty() || server.empty() || threadCpuSeconds(self) < 0 ||
        threadCpuSeconds(server) < 0) {
        GTEST_SKIP() << "no /proc through Z: to count the server's CPU";
    }
    constexpr double kOwnLimit = 0.005;
    constexpr double kWithServerLimit = 0.015;
    double leastOwn = 1e9;
    double least = 1e9;
    for (int i = 0; i < 3 && (leastOwn >= kOwnLimit || least >= kWithServerLimit); ++i) {
        const double ownBefore = threadCpuSeconds(self);
        const double serverBefore = threadCpuSeconds(server);
        EXPECT_EQ(port.wait(2000, true, true), Wait::TimedOut);
        const double own = threadCpuSeconds(self) - ownBefore;
        leastOwn = std::min(leastOwn, own);
        least = std::min(least, own + threadCpuSeconds(server) - serverBefore);
    }
    EXPECT_LT(leastOwn, kOwnLimit) << "a 2 s wait took " << leastOwn << " s of CPU";
    EXPECT_LT(least, kWithServerLimit)
        << "a 2 s wait took " << least << " s of CPU with the server's";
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
