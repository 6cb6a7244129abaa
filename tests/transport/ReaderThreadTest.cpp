#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/transport/PtyPair.h"
#include "transport/CSerialComm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 1000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// CPU time of the whole process, for checking that a waiting reader does
// not spin.
std::chrono::milliseconds cpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

class ReaderThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_comm.open(m_pty.slavePath()), 1) << m_comm.lastError();
        ASSERT_EQ(m_comm.setState(CSerialCommState(19200, 8, 0, 0)), 1);
    }
    void TearDown() override { m_comm.stopReader(); }

    testsupport::CPtyPair m_pty;
    CSerialComm m_comm;
    std::atomic<int> m_calls{0};
};

TEST_F(ReaderThread, HandlerRunsOnceTheThresholdIsQueued)
{
    std::mutex mutex;
    Bytes got;
    int userSeen = 0;
    m_comm.setTimeout(1000);
    ASSERT_EQ(m_comm.startReader(
                  [&](int user, std::uint32_t errors) {
                      Bytes three(3);
                      const unsigned n = m_comm.read(three.data(), 3);
                      std::lock_guard lock(mutex);
                      userSeen = user;
                      EXPECT_EQ(errors, 0u);
                      got.insert(got.end(), three.begin(), three.begin() + n);
                      ++m_calls;
                  },
                  176, 3),
              1);
    m_pty.send({1, 2});
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(m_calls.load(), 0);
    m_pty.send({3});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    EXPECT_EQ(userSeen, 176);
}

TEST_F(ReaderThread, DefaultHandlerReadsAndDropsEveryByte)
{
    m_comm.setTimeout(1000);
    ASSERT_EQ(m_comm.startReader({}, 0, 1), 1);
    m_pty.send({1, 2, 3, 4, 5});
    EXPECT_TRUE(waitUntil([&] { return m_comm.queuedBytes() == 0; }));
}

TEST_F(ReaderThread, SecondStartWhileRunningIsRefused)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 1, 1), 1);
    EXPECT_EQ(m_comm.startReader([&](int, std::uint32_t) { m_calls += 100; }, 2, 1), 0);
    EXPECT_EQ(m_comm.lastError(), m_pty.slavePath() + ": start reader: a reader runs already");
    m_pty.send({7});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() >= 1; }));
    EXPECT_LT(m_calls.load(), 100);
}

// The reader waits in poll(); a stop wakes it at once, and it can be started
// again afterwards.
TEST_F(ReaderThread, StopWhileWaitingEndsAtOnceAndAllowsARestart)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
        std::this_thread::sleep_for(20ms);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m_comm.stopReader(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
        EXPECT_FALSE(m_comm.readerRunning());
    }
    EXPECT_EQ(m_calls.load(), 0);
    EXPECT_EQ(m_comm.stopReader(), 1);  // no reader: nothing to wait for
}

// A handler waiting in a read for bytes that do not come is cut short by the
// stop; the read counts as timed out.
TEST_F(ReaderThread, StopEndsAHandlersWaitingReadAsATimeOut)
{
    m_comm.setTimeout(5000);
    std::atomic<unsigned> result{99};
    ASSERT_EQ(m_comm.startReader(
                  [&](int, std::uint32_t) {
                      Bytes two(2);
                      ++m_calls;
                      result = m_comm.read(two.data(), 2);
                  },
                  0, 1),
              1);
    m_pty.send({1});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    std::this_thread::sleep_for(20ms);
    const auto start = std::chrono::steady_clock::now();
    m_comm.stopReader();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(result.load(), 0u);
    EXPECT_EQ(m_comm.timedOut(), 1);
    EXPECT_EQ(m_comm.queuedBytes(), 1);
}

// A handler that read a byte is called again for the byte that came during
// its call, although the queue holds as many bytes as before the call.
TEST_F(ReaderThread, HandlerThatReadIsCalledAgainForAByteThatCameMeanwhile)
{
    m_comm.setTimeout(1000);
    std::mutex mutex;
    Bytes got;
    ASSERT_EQ(m_comm.startReader(
                  [&](int, std::uint32_t) {
                      std::uint8_t byte = 0;
                      const unsigned n = m_comm.read(&byte, 1);
                      if (++m_calls == 1) {
                          m_pty.send({0x22});  // arrives while the handler still runs
                          EXPECT_TRUE(waitUntil([&] { return m_comm.queuedBytes() == 1; }));
                      }
                      std::lock_guard lock(mutex);
                      got.insert(got.end(), &byte, &byte + n);
                  },
                  0, 1),
              1);
    m_pty.send({0x11});
    EXPECT_TRUE(waitUntil([&] { return m_calls.load() >= 2; }));
    m_comm.stopReader();
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, (Bytes{0x11, 0x22}));
    EXPECT_EQ(m_calls.load(), 2);
}

// Bytes the handler leaves queued do not make the reader call it again and
// again; a change of the queue does. Neither that nor a hang-up makes it spin.
TEST_F(ReaderThread, LeftBytesAndHangUpDoNotMakeTheReaderSpin)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
    m_pty.send({1});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    const auto cpuBefore = cpuTime();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(m_calls.load(), 1);
    m_pty.send({2});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 2; }));

    m_pty.closeMaster();
    std::this_thread::sleep_for(150ms);
    EXPECT_LT(cpuTime() - cpuBefore, 60ms);
    const auto start = std::chrono::steady_clock::now();
    m_comm.stopReader();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
}

}  // namespace

namespace {

TEST(ReaderStart, OnAClosedPortIsRefusedAndSaysSo)
{
    CSerialComm comm;
    EXPECT_EQ(comm.startReader({}, 0, 1), 0);
    EXPECT_EQ(comm.lastError(), "start reader: the port is not open");
    EXPECT_FALSE(comm.readerRunning());
}

TEST_F(ReaderThread, CloseStopsARunningReaderFirst)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
    EXPECT_EQ(m_comm.close(), 1);
    EXPECT_FALSE(m_comm.readerRunning());
    EXPECT_EQ(m_comm.isOpen(), 0);
}

}  // namespace
