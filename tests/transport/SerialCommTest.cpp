#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/VirtualClock.h"
#include "tests/transport/PtyPair.h"
#include "transport/CSerialComm.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

class SerialComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_comm.open(m_pty.slavePath()), 1) << m_comm.lastError();
        ASSERT_EQ(m_comm.setState(CSerialCommState(19200, 8, 0, 0)), 1) << m_comm.lastError();
    }
    // Sends from the far end and waits until the bytes are queued here.
    void arrive(const Bytes& bytes)
    {
        const int before = m_comm.queuedBytes();
        m_pty.send(bytes);
        ASSERT_TRUE(waitUntil([&] { return m_comm.queuedBytes() == before + static_cast<int>(bytes.size()); }));
    }

    testsupport::CPtyPair m_pty;
    CSerialComm m_comm;
};

TEST_F(SerialComm, ReadTakesTheWholeCountOnceQueued)
{
    arrive({1, 2, 3, 4});
    m_comm.setTimeout(1000);
    Bytes got(3);
    EXPECT_EQ(m_comm.read(got.data(), 3), 3u);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    EXPECT_EQ(m_comm.timedOut(), 0);
    EXPECT_EQ(m_comm.queuedBytes(), 1);
    EXPECT_EQ(m_comm.read(got.data(), 0), 0u);  // nothing asked: nothing waited for
    EXPECT_EQ(m_comm.queuedBytes(), 1);
}

// Fewer bytes than asked: no part is returned, the time-out is reported and
// the bytes stay queued for the next read.
TEST_F(SerialComm, ReadTimesOutWithBytesQueuedAndLeavesThem)
{
    arrive({0xAA, 0xBB});
    m_comm.setTimeout(60);
    Bytes got(3, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_comm.read(got.data(), 3), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    EXPECT_EQ(m_comm.timedOut(), 1);
    EXPECT_EQ(got, (Bytes{0, 0, 0}));
    EXPECT_EQ(m_comm.queuedBytes(), 2);

    EXPECT_EQ(m_comm.read(got.data(), 2), 2u);
    EXPECT_EQ(m_comm.timedOut(), 0);  // describes only the latest read
    EXPECT_EQ(got[0], 0xAA);
}

// The rest of a request arriving during the wait completes it.
TEST_F(SerialComm, ReadCompletesWhenTheRestArrivesInTime)
{
    arrive({1});
    m_comm.setTimeout(2000);
    auto reading = std::async(std::launch::async, [&] {
        Bytes got(3);
        const unsigned n = m_comm.read(got.data(), 3);
        return std::pair{n, got};
    });
    std::this_thread::sleep_for(20ms);
    m_pty.send({2, 3});
    ASSERT_EQ(reading.wait_for(1s), std::future_status::ready);
    const auto [n, got] = reading.get();
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
}

TEST_F(SerialComm, ReadWithoutTimeOutWaitsForTheByte)
{
    m_comm.setTimeout(0);
    auto reading = std::async(std::launch::async, [&] {
        std::uint8_t b = 0;
        return std::pair{m_comm.read(&b, 1), b};
    });
    EXPECT_EQ(reading.wait_for(80ms), std::future_status::timeout);
    m_pty.send({0x5A});
    ASSERT_EQ(reading.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(reading.get(), (std::pair{1u, std::uint8_t{0x5A}}));
    EXPECT_EQ(m_comm.timedOut(), 0);
}

// A line that is gone ends a read at once, even one without time-out, and is
// no time-out.
TEST_F(SerialComm, ReadOnALineThatIsGoneEndsAtOnce)
{
    m_comm.setTimeout(0);
    auto reading = std::async(std::launch::async, [&] {
        std::uint8_t b = 0;
        return m_comm.read(&b, 1);
    });
    std::this_thread::sleep_for(20ms);
    m_pty.closeMaster();
    ASSERT_EQ(reading.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(reading.get(), 0u);
    EXPECT_EQ(m_comm.timedOut(), 0);
}

// On a virtual clock the time-out is virtual time: the read ends once other
// threads' sleeps have moved the clock past it, and not before.
TEST(SerialCommVirtualTime, ReadTimeOutFollowsTheClock)
{
    testsupport::CPtyPair pty;
    platform::CVirtualClock clock;
    CSerialComm comm(clock);
    ASSERT_EQ(comm.open(pty.slavePath()), 1);
    comm.setState(CSerialCommState(19200, 8, 0, 0));
    comm.setTimeout(5000);
    const std::uint32_t before = clock.tickCount();
    auto reading = std::async(std::launch::async, [&] {
        std::uint8_t b = 0;
        return comm.read(&b, 1);
    });
    // Another thread's pauses move the clock; the read may only end once
    // 5000 ms have passed on it since the read began.
    std::uint32_t readyAt = 0;
    for (int i = 0; i < 400 && !readyAt; ++i) {
        clock.sleep(250);
        if (reading.wait_for(2ms) == std::future_status::ready) {
            readyAt = clock.tickCount();
        }
    }
    ASSERT_NE(readyAt, 0u) << "the read never ended";
    EXPECT_GT(readyAt - before, 5000u);
    EXPECT_EQ(reading.get(), 0u);
    EXPECT_EQ(comm.timedOut(), 1);
}

TEST_F(SerialComm, PurgeDiscardsReceivedBytesOnly)
{
    arrive({1, 2, 3});
    EXPECT_EQ(m_comm.purge(0), 0);
    EXPECT_EQ(m_comm.queuedBytes(), 0);
    const Bytes out{0x70, 0xFD};
    EXPECT_EQ(m_comm.write(out.data(), 2), 2u);
    EXPECT_EQ(m_pty.receive(2), out);
}

TEST_F(SerialComm, TraceSeesEveryByteSentAndRead)
{
    std::mutex mutex;
    std::vector<std::pair<bool, Bytes>> seen;
    m_comm.setTraceHook([&](bool sent, const std::uint8_t* bytes, std::size_t n) {
        std::lock_guard lock(mutex);
        seen.emplace_back(sent, Bytes(bytes, bytes + n));
    });
    const Bytes out{0x41, 0x00, 0x01};
    m_comm.write(out.data(), 3);
    arrive({0xB0});
    std::uint8_t b = 0;
    m_comm.setTimeout(100);
    m_comm.read(&b, 1);
    m_comm.read(&b, 1);  // times out: nothing to trace
    EXPECT_EQ(seen, (std::vector<std::pair<bool, Bytes>>{{true, out}, {false, {0xB0}}}));
}

TEST_F(SerialComm, LineStateRoundTripsAndFailuresKeepTheOldState)
{
    CSerialCommState state;
    ASSERT_EQ(m_comm.getState(state), 1);
    EXPECT_EQ(state.m_baudRate, 19200u);
    EXPECT_EQ(m_comm.setState(CSerialCommState(9600, 8, 0, 0)), 1);
    EXPECT_EQ(m_comm.setState(CSerialCommState(31337, 8, 0, 0)), 0);
    EXPECT_NE(m_comm.lastError().find("31337"), std::string::npos);
    ASSERT_EQ(m_comm.getState(state), 1);
    EXPECT_EQ(state.m_baudRate, 9600u);

    EXPECT_EQ(m_comm.setState(CIoState()), 0);  // not a serial state
}

TEST_F(SerialComm, ClosedChannelFailsEveryOperationButClose)
{
    EXPECT_EQ(m_comm.close(), 1);
    EXPECT_EQ(m_comm.close(), 1);
    EXPECT_EQ(m_comm.isOpen(), 0);
    EXPECT_TRUE(m_comm.portName().empty());
    const std::uint8_t b = 1;
    EXPECT_EQ(m_comm.write(&b, 1), 0u);
    EXPECT_EQ(m_comm.setTimeout(10), 0);
    EXPECT_EQ(m_comm.timeoutMs(), 10u);  // kept for the next open
    CSerialCommState state(1, 1, 1, 1);
    EXPECT_EQ(m_comm.getState(state), 0);
    EXPECT_EQ(state.m_baudRate, 0u);
    EXPECT_EQ(state.m_byteSize, 0);
    EXPECT_EQ(m_comm.startReader({}, 0, 1), 0);
}

TEST_F(SerialComm, SecondOpenerOfTheSamePortIsRefused)
{
    CSerialComm other;
    EXPECT_EQ(other.open(m_pty.slavePath()), 0);
    EXPECT_NE(other.lastError().find("busy"), std::string::npos) << other.lastError();
    EXPECT_EQ(other.isOpen(), 0);
}

}  // namespace
