#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WaitUntil.h"
#include "transport/CSerialComm.h"

using transport::CSerialComm;
using transport::CSerialCommState;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using testsupport::kMemoryPortPath;
using testsupport::waitUntil;

// The reader on an in-memory line: the far end's bytes are queued as they
// are sent, and the line counts the reader's waits, so a test sees that the
// reader has looked at the queue without sleeping for it.
class ReaderThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_comm.open(kMemoryPortPath), 1) << m_comm.lastError();
        ASSERT_EQ(m_comm.setState(CSerialCommState(19200, 8, 0, 0)), 1);
    }
    void TearDown() override
    {
        const testsupport::CLetGo letGo(m_clock, m_far);
        m_comm.stopReader();
    }
    void send(const Bytes& bytes) { ASSERT_TRUE(m_far.send(bytes)); }
    // Until the reader has begun `n` more waits, each after a look at the
    // queue.
    bool readerLooks(std::size_t n) { return m_far.awaitWaits(m_far.waits() + n); }

    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock};
    CSerialComm m_comm{m_clock, m_far.makePort()};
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
    send({1, 2});
    ASSERT_TRUE(readerLooks(3));
    EXPECT_EQ(m_calls.load(), 0);
    send({3});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    EXPECT_EQ(userSeen, 176);
}

TEST_F(ReaderThread, DefaultHandlerReadsAndDropsEveryByte)
{
    m_comm.setTimeout(1000);
    ASSERT_EQ(m_comm.startReader({}, 0, 1), 1);
    send({1, 2, 3, 4, 5});
    EXPECT_TRUE(waitUntil([&] { return m_comm.queuedBytes() == 0; }));
}

TEST_F(ReaderThread, SecondStartWhileRunningIsRefused)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 1, 1), 1);
    EXPECT_EQ(m_comm.startReader([&](int, std::uint32_t) { m_calls += 100; }, 2, 1), 0);
    EXPECT_EQ(m_comm.lastError(),
              std::string(kMemoryPortPath) + ": start reader: a reader runs already");
    send({7});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() >= 1; }));
    EXPECT_LT(m_calls.load(), 100);
}

// The reader waits on the port; a stop wakes it at once, and it can be
// started again afterwards.
TEST_F(ReaderThread, StopWhileWaitingEndsAtOnceAndAllowsARestart)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
        ASSERT_TRUE(m_far.awaitWaiting());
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
    send({1});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    ASSERT_TRUE(readerLooks(2));  // the handler's read waits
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
                          send({0x22});  // arrives while the handler still runs
                          EXPECT_EQ(m_comm.queuedBytes(), 1);
                      }
                      std::lock_guard lock(mutex);
                      got.insert(got.end(), &byte, &byte + n);
                  },
                  0, 1),
              1);
    send({0x11});
    EXPECT_TRUE(waitUntil([&] { return m_calls.load() >= 2; }));
    m_comm.stopReader();
    std::lock_guard lock(mutex);
    EXPECT_EQ(got, (Bytes{0x11, 0x22}));
    EXPECT_EQ(m_calls.load(), 2);
}

// Bytes the handler leaves queued do not make the reader call it again and
// again; a change of the queue does, a hang-up does not. Once the queue is
// empty the reader sees the hang-up and parks until the stop: it waits for
// the wake-up alone and begins no other wait (a spinning reader makes
// thousands).
TEST_F(ReaderThread, LeftBytesAndHangUpDoNotMakeTheReaderCallAgain)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
    send({1});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 1; }));
    ASSERT_TRUE(readerLooks(5));
    EXPECT_EQ(m_calls.load(), 1);
    send({2});
    ASSERT_TRUE(waitUntil([&] { return m_calls.load() == 2; }));

    m_far.hangUp();
    ASSERT_TRUE(readerLooks(3));
    EXPECT_EQ(m_calls.load(), 2);
    m_comm.purge(0);
    ASSERT_TRUE(m_far.awaitParked());
    const std::size_t parkedAt = m_far.waits();
    m_comm.stopReader();
    EXPECT_EQ(m_far.waits(), parkedAt);
    EXPECT_EQ(m_calls.load(), 2);
}

// A line error calls the handler with its flags, also with nothing queued;
// once taken it does not call again.
TEST_F(ReaderThread, LineErrorCallsTheHandlerWithItsFlags)
{
    std::mutex mutex;
    std::vector<std::uint32_t> seen;
    ASSERT_EQ(m_comm.startReader(
                  [&](int, std::uint32_t errors) {
                      std::lock_guard lock(mutex);
                      seen.push_back(errors);
                  },
                  0, 1),
              1);
    const std::vector<std::uint32_t> injected = {platform::kFrameError, platform::kOverrunError,
                                                 platform::kParityError,
                                                 platform::kBreak | platform::kFrameError};
    for (const std::uint32_t error : injected) {
        const std::size_t calls = [&] {
            std::lock_guard lock(mutex);
            return seen.size();
        }();
        m_far.injectLineError(error);
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            return seen.size() == calls + 1;
        }));
    }
    ASSERT_TRUE(waitUntil([&] { return m_far.awaitWaiting(0ms); }));  // waits for more
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, injected);
}

TEST_F(ReaderThread, CloseStopsARunningReaderFirst)
{
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++m_calls; }, 0, 1), 1);
    EXPECT_EQ(m_comm.close(), 1);
    EXPECT_FALSE(m_comm.readerRunning());
    EXPECT_EQ(m_comm.isOpen(), 0);
}

TEST(ReaderStart, OnAClosedPortIsRefusedAndSaysSo)
{
    CSerialComm comm;
    EXPECT_EQ(comm.startReader({}, 0, 1), 0);
    EXPECT_EQ(comm.lastError(), "start reader: the port is not open");
    EXPECT_FALSE(comm.readerRunning());
}

}  // namespace
