#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "tests/support/MemoryLink.h"
#include "transport/CSerialComm.h"

using transport::CIoState;
using transport::CSerialComm;
using transport::CSerialCommState;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using testsupport::kMemoryPortPath;

// The channel on an in-memory line and a virtual clock: the far end's bytes
// are queued as they are sent, time-outs pass as the test moves the clock.
class SerialComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_comm.open(kMemoryPortPath), 1) << m_comm.lastError();
        ASSERT_EQ(m_comm.setState(CSerialCommState(19200, 8, 0, 0)), 1) << m_comm.lastError();
    }
    void arrive(const Bytes& bytes) { ASSERT_TRUE(m_far.send(bytes)); }
    // A read of `count` bytes on another thread: what it returned and read.
    std::future<std::pair<unsigned, Bytes>> readAsync(unsigned count)
    {
        return std::async(std::launch::async, [this, count] {
            Bytes got(count, 0);
            const unsigned n = m_comm.read(got.data(), count);
            return std::pair{n, got};
        });
    }
    template <typename T>
    bool moveClock(std::future<T>& task, std::uint32_t ms)
    {
        return testsupport::moveClock(m_clock, m_far, task, ms);
    }

    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock};
    CSerialComm m_comm{m_clock, m_far.makePort()};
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

// Fewer bytes than asked: no part is returned, the time-out is reported
// once it has passed (not at it) and the bytes stay queued for the next read.
TEST_F(SerialComm, ReadTimesOutWithBytesQueuedAndLeavesThem)
{
    arrive({0xAA, 0xBB});
    m_comm.setTimeout(60);
    auto reading = readAsync(3);
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitWaiting());
    EXPECT_FALSE(moveClock(reading, 30));
    EXPECT_FALSE(moveClock(reading, 30)) << "ended at the time-out, not after it";
    EXPECT_TRUE(moveClock(reading, 1));
    const auto [n, got] = reading.get();
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(m_comm.timedOut(), 1);
    EXPECT_EQ(got, (Bytes{0, 0, 0}));
    EXPECT_EQ(m_comm.queuedBytes(), 2);

    Bytes two(2);
    EXPECT_EQ(m_comm.read(two.data(), 2), 2u);
    EXPECT_EQ(m_comm.timedOut(), 0);  // describes only the latest read
    EXPECT_EQ(two[0], 0xAA);
}

// The rest of a request arriving during the wait completes it.
TEST_F(SerialComm, ReadCompletesWhenTheRestArrivesInTime)
{
    arrive({1});
    m_comm.setTimeout(2000);
    auto reading = readAsync(3);
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitWaiting());
    arrive({2, 3});
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    const auto [n, got] = reading.get();
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
}

// With no time-out a read waits however long the clock runs.
TEST_F(SerialComm, ReadWithoutTimeOutWaitsForTheByte)
{
    m_comm.setTimeout(0);
    auto reading = readAsync(1);
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitWaiting());
    m_clock.advance(24 * 3600 * 1000);
    EXPECT_EQ(reading.wait_for(20ms), std::future_status::timeout);
    arrive({0x5A});
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reading.get(), (std::pair{1u, Bytes{0x5A}}));
    EXPECT_EQ(m_comm.timedOut(), 0);
}

// A line that is gone ends a read at once, even one without time-out, and is
// no time-out.
TEST_F(SerialComm, ReadOnALineThatIsGoneEndsAtOnce)
{
    m_comm.setTimeout(0);
    auto reading = readAsync(1);
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitWaiting());
    m_far.hangUp();
    ASSERT_EQ(reading.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reading.get().first, 0u);
    EXPECT_EQ(m_comm.timedOut(), 0);
}

// A pending line error ends a read at once with 0, and that is no
// time-out; the error is then taken, bytes stay queued for the next read.
TEST_F(SerialComm, ReadWithALineErrorPendingEndsAtOnceWithoutTimeOut)
{
    for (const std::uint32_t error : {platform::kFrameError, platform::kOverrunError,
                                      platform::kParityError, platform::kBreak}) {
        SCOPED_TRACE(error);
        m_comm.setTimeout(5000);
        arrive({0x42});
        m_far.injectLineError(error);
        auto reading = readAsync(2);  // one byte short: only the error can end it
        if (reading.wait_for(5s) != std::future_status::ready) {
            testsupport::CLetGo{m_clock, m_far};  // lets the read go
            FAIL() << "the read waited for the byte";
        }
        EXPECT_EQ(reading.get().first, 0u);
        EXPECT_EQ(m_comm.timedOut(), 0);
        EXPECT_EQ(m_comm.queuedBytes(), 1);
        std::uint8_t byte = 0;
        EXPECT_EQ(m_comm.read(&byte, 1), 1u);
        EXPECT_EQ(byte, 0x42);
    }
}

// On a virtual clock the time-out is virtual time: the read ends once other
// threads' sleeps have moved the clock past it, and not before.
TEST_F(SerialComm, ReadTimeOutFollowsTheClock)
{
    m_comm.setTimeout(5000);
    const std::uint32_t before = m_clock.tickCount();
    auto reading = readAsync(1);
    const testsupport::CLetGo letGo(m_clock, m_far);
    // Another thread's pauses move the clock; the read may only end once
    // 5000 ms have passed on it since the read began.
    std::uint32_t readyAt = 0;
    for (int i = 0; i < 400 && !readyAt; ++i) {
        m_clock.sleep(250);
        if (reading.wait_for(2ms) == std::future_status::ready) {
            readyAt = m_clock.tickCount();
        }
    }
    ASSERT_NE(readyAt, 0u) << "the read never ended";
    EXPECT_GT(readyAt - before, 5000u);
    EXPECT_EQ(reading.get().first, 0u);
    EXPECT_EQ(m_comm.timedOut(), 1);
}

TEST_F(SerialComm, PurgeDiscardsReceivedBytesOnly)
{
    arrive({1, 2, 3});
    m_far.injectLineError(platform::kOverrunError);
    EXPECT_EQ(m_comm.purge(0), 0);
    EXPECT_EQ(m_comm.queuedBytes(), 0);
    EXPECT_EQ(m_far.purges(), 1u);
    const Bytes out{0x70, 0xFD};
    EXPECT_EQ(m_comm.write(out.data(), 2), 2u);
    EXPECT_EQ(m_far.receive(), out);
    arrive({4});
    std::uint8_t byte = 0;
    EXPECT_EQ(m_comm.read(&byte, 1), 1u);  // the error went with the purge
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
    auto timingOut = readAsync(1);  // times out: nothing to trace
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitWaiting());
    EXPECT_TRUE(moveClock(timingOut, 101));
    m_far.shortenNextWrite(1);
    m_comm.write(out.data(), 3);  // what went out, not what was asked
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen,
              (std::vector<std::pair<bool, Bytes>>{{true, out}, {false, {0xB0}}, {true, {0x41}}}));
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
    EXPECT_EQ(m_far.lineSettings(), (platform::LineSettings{9600, 8, 0, 0}));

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
    EXPECT_EQ(m_comm.queuedBytes(), -1);
    EXPECT_EQ(m_far.writeCount(), 0u);
}

// A write may take twice its time on the line plus two seconds.
TEST_F(SerialComm, WriteBudgetIsTwiceTheLineTimePlusTwoSeconds)
{
    const Bytes packet(259, 0x55);
    const struct {
        std::uint32_t baud;  // 0: none set since the open (taken as 9600)
        unsigned count;
        std::uint32_t budgetMs;
    } cases[] = {
        {19200, 1, 2000},
        {19200, 259, 2000 + 2 * 134},
        {9600, 259, 2000 + 2 * 269},
        {0, 259, 2538},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        if (c.baud == 0) {
            ASSERT_EQ(m_comm.close(), 1);
            ASSERT_EQ(m_comm.open(kMemoryPortPath), 1);
        } else {
            ASSERT_EQ(m_comm.setState(CSerialCommState(c.baud, 8, 0, 0)), 1);
        }
        EXPECT_EQ(m_comm.write(packet.data(), c.count), c.count);
        EXPECT_EQ(m_far.lastWriteBudgetMs(), c.budgetMs);
    }
}

// A short write reports what went out; a write the line holds up gives up
// when its budget has passed on the clock and reports nothing written.
TEST_F(SerialComm, ShortAndHeldUpWritesReportWhatWentOut)
{
    const Bytes out{1, 2, 3};
    m_far.shortenNextWrite(2);
    EXPECT_EQ(m_comm.write(out.data(), 3), 2u);
    EXPECT_NE(m_comm.lastError().find("took 2 of 3 bytes"), std::string::npos)
        << m_comm.lastError();

    m_far.blockWrites();
    auto writing = std::async(std::launch::async, [&] { return m_comm.write(out.data(), 1); });
    const testsupport::CLetGo letGo(m_clock, m_far);
    ASSERT_TRUE(m_far.awaitHeldWrite());
    EXPECT_EQ(m_far.lastWriteBudgetMs(), 2000u);
    m_clock.advance(1999);
    EXPECT_EQ(writing.wait_for(20ms), std::future_status::timeout) << "gave up early";
    m_clock.advance(1);
    ASSERT_EQ(writing.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(writing.get(), 0u);
    EXPECT_NE(m_comm.lastError().find("line blocked"), std::string::npos) << m_comm.lastError();
    EXPECT_EQ(m_far.receive(), (Bytes{1, 2}));
}

// A pause after a write starts once the written bytes can have left the line
// (10 bits each at the line's rate) counted from the write's start; time that
// passed meanwhile (the driver's own wait, the pump) counts towards it.
TEST_F(SerialComm, APauseAfterAWriteStartsOnceItsBytesHaveLeftTheLine)
{
    const Bytes packet(259, 0x55);
    const struct {
        const char* what;
        std::uint32_t baud;
        unsigned count;
        std::uint32_t passedMs;  // between the write and the pause
        std::uint32_t pauseMs;
        std::uint32_t totalMs;  // from the write's start to the pause's end
    } cases[] = {
        {"page packet: 134.9 ms on the line, then the pause", 19200, 259, 0, 140, 135 + 140},
        {"one command byte: 0.52 ms, a millisecond of this clock", 19200, 1, 0, 50, 51},
        {"part of the line time passed already", 19200, 259, 100, 140, 135 + 140},
        {"the whole line time passed: the pause alone", 19200, 259, 200, 140, 200 + 140},
        {"a slower line", 9600, 259, 0, 140, 270 + 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_comm.setState(CSerialCommState(c.baud, 8, 0, 0)), 1);
        const std::uint32_t start = m_clock.tickCount();
        ASSERT_EQ(m_comm.write(packet.data(), c.count), c.count);
        m_clock.advance(c.passedMs);
        m_comm.pauseAfterWrite(c.pauseMs);
        EXPECT_EQ(m_clock.tickCount() - start, c.totalMs);
        // The line time is waited out once: a second pause is the pause.
        const std::uint32_t again = m_clock.tickCount();
        m_comm.pauseAfterWrite(15);
        EXPECT_EQ(m_clock.tickCount() - again, 15u);
    }
    EXPECT_EQ(m_far.receive().size(), 4 * 259 + 1u);
}

}  // namespace
