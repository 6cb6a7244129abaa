#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ForwardingPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/WaitUntil.h"
#include "transport/CSerialComm.h"

// The reader thread on a pseudo-terminal (the memory-line cases are in
// ReaderThreadTest.cpp, which also runs on Windows).
using transport::CSerialComm;
using transport::CSerialCommState;

namespace {

using namespace std::chrono_literals;
using testsupport::waitUntil;

// CPU time of the whole process, for checking that a waiting reader does
// not spin.
std::chrono::milliseconds cpuTime()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// The reader's waits on the system's port, as the port it is given counts
// them: so a test sees the reader's looks at the line without sleeping.
struct ReaderWaits {
    std::atomic<std::size_t> begun{0};
    std::atomic<int> parked{0};  // inside a wait that only a wake-up ends
    std::atomic<std::size_t> woken{0};
};

class CCountingPort final : public testsupport::CForwardingPort {
public:
    explicit CCountingPort(ReaderWaits& waits)
        : CForwardingPort(platform::makeSystemSerialPort()), m_waits(waits)
    {
    }
    Wait wait(int timeoutMs, bool watchPort, bool watchWake) override
    {
        const bool parks = timeoutMs < 0 && !watchPort;
        ++m_waits.begun;
        m_waits.parked += parks ? 1 : 0;
        const Wait result = port().wait(timeoutMs, watchPort, watchWake);
        m_waits.parked -= parks ? 1 : 0;
        m_waits.woken += result == Wait::Woken ? 1 : 0;
        return result;
    }

private:
    ReaderWaits& m_waits;
};

class ReaderThreadOverPty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_comm.open(m_pty.slavePath()), 1) << m_comm.lastError(); }
    // Until the reader has begun `n` more waits, each after a look at the
    // queue.
    bool readerLooks(std::size_t n)
    {
        const std::size_t total = m_waits.begun.load() + n;
        return waitUntil([&] { return m_waits.begun.load() >= total; });
    }

    testsupport::CPtyPair m_pty;
    ReaderWaits m_waits;
    CSerialComm m_comm{platform::systemClock(), std::make_unique<CCountingPort>(m_waits)};
};

// On a pseudo-terminal poll() reports a hang-up again and again: the reader
// must neither call the handler for bytes it left nor spin on the hang-up.
// It parks in a wait that only the stop ends, and stays there for as long
// as it is left.
TEST_F(ReaderThreadOverPty, LeftBytesAndHangUpDoNotMakeTheReaderSpin)
{
    ASSERT_EQ(m_comm.setState(CSerialCommState(19200, 8, 0, 0)), 1);
    std::atomic<int> calls{0};
    ASSERT_EQ(m_comm.startReader([&](int, std::uint32_t) { ++calls; }, 0, 1), 1);
    m_pty.send({1});
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 1; }));
    const auto cpuBefore = cpuTime();
    ASSERT_TRUE(readerLooks(5));
    EXPECT_EQ(calls.load(), 1);
    m_pty.send({2});
    ASSERT_TRUE(waitUntil([&] { return calls.load() == 2; }));

    m_pty.closeMaster();
    ASSERT_TRUE(waitUntil([&] { return m_waits.parked.load() > 0; }));
    const std::size_t parkedAt = m_waits.begun.load();
    std::this_thread::sleep_for(150ms);  // the time a spinning reader would spin
    EXPECT_EQ(m_waits.begun.load(), parkedAt);
    EXPECT_LT(cpuTime() - cpuBefore, 60ms);
    m_comm.stopReader();
    EXPECT_EQ(m_waits.begun.load(), parkedAt);
    EXPECT_EQ(m_waits.woken.load(), 1u);
    EXPECT_EQ(calls.load(), 2);
}

// The reader's wait on a real descriptor: a stop wakes its poll().
TEST_F(ReaderThreadOverPty, StopWakesTheReadersPoll)
{
    for (std::size_t round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const std::size_t begun = m_waits.begun.load();
        ASSERT_EQ(m_comm.startReader([](int, std::uint32_t) {}, 0, 1), 1);
        ASSERT_TRUE(waitUntil([&] { return m_waits.begun.load() > begun; }));
        EXPECT_EQ(m_comm.stopReader(), 1);
        EXPECT_EQ(m_waits.woken.load(), round);
    }
}

}  // namespace
