#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WaitUntil.h"
#include "transport/CKoraComm.h"

using transport::CKoraComm;
using transport::CSerialCommState;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using testsupport::kMemoryPortPath;
using testsupport::waitUntil;

class KoraComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_link.open(kMemoryPortPath), 1) << m_link.lastError();
        ASSERT_EQ(m_link.setState(CSerialCommState(19200, 8, 0, 0)), 1);
        m_link.setTimeout(5000);
    }
    void TearDown() override
    {
        const testsupport::CLetGo letGo(m_clock, m_far);  // a reader's read ends
        m_link.stopReader();
    }
    void arrive(const Bytes& bytes) { ASSERT_TRUE(m_far.send(bytes)); }
    // With the reader idle, a line error; returns once the handler's read
    // waits (so its time-out counts from the clock's time now).
    void injectAndAwaitTheHandlersRead(std::uint32_t error)
    {
        ASSERT_TRUE(m_far.awaitWaiting());  // the reader, idle
        const std::size_t waits = m_far.waits();
        m_far.injectLineError(error);
        ASSERT_TRUE(m_far.awaitWaits(waits + 1));
    }
    std::vector<std::uint32_t> pauses() const
    {
        std::vector<std::uint32_t> ms;
        for (const auto& p : m_clock.pauses()) {
            ms.push_back(p.ms);
        }
        return ms;
    }

    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock};
    CKoraComm m_link{m_clock, m_far.makePort()};
};

// Each byte before the answer is read singly and followed by 50 ms; from the
// answer on nothing more is read or waited for.
TEST_F(KoraComm, HandlerDropsOtherBytesUntilTheAnswerThenReadsNoMore)
{
    arrive({0x00, 0xB0, 0x42});
    m_link.onReceive(0, 0);
    EXPECT_EQ(m_link.acknowledged(), 0);
    EXPECT_EQ(m_link.queuedBytes(), 2);
    m_link.onReceive(0, 0);
    EXPECT_EQ(m_link.acknowledged(), 1);
    EXPECT_EQ(pauses(), (std::vector<std::uint32_t>{50, 50}));

    m_link.onReceive(0, 0);
    EXPECT_EQ(m_link.queuedBytes(), 1);  // stays until a purge
    EXPECT_EQ(pauses().size(), 2u);
    m_link.purge(0);
    EXPECT_EQ(m_link.queuedBytes(), 0);
}

TEST_F(KoraComm, ReaderRecordsTheAnswerAmongNoise)
{
    ASSERT_EQ(m_link.startReader({}, 0xB0, 1), 1);
    arrive({0x13, 0xFF, 0xB0, 0x01, 0x02});
    ASSERT_TRUE(waitUntil([&] { return m_link.acknowledged() == 1; }));
    EXPECT_EQ(m_link.stopReader(), 1);
    EXPECT_EQ(m_link.queuedBytes(), 2);  // after the answer nothing is read
    EXPECT_EQ(pauses(), (std::vector<std::uint32_t>{50, 50, 50}));
    EXPECT_EQ(m_link.timedOut(), 0);
}

// The handler keeps what it read and when, on the link's clock, until the
// next open: what came instead of the answer can then be told.
TEST_F(KoraComm, HandlerKeepsWhatItReadAndWhenUntilTheNextOpen)
{
    m_clock.advance(1000);
    arrive({0x00});
    m_link.onReceive(0, 0);  // at 1000, then its pause to 1050
    m_clock.advance(30);
    arrive({0xB0, 0x42});
    m_link.onReceive(0, 0);  // at 1080
    m_link.onReceive(0, 0);  // answered: reads no more
    const std::vector<CKoraComm::Reading> expected = {{0x00, 1000}, {0xB0, 1080}};
    EXPECT_EQ(m_link.readings(), expected);
    EXPECT_EQ(m_link.readingCount(), 2u);

    ASSERT_EQ(m_link.close(), 1);
    EXPECT_EQ(m_link.readings(), expected);
    ASSERT_EQ(m_link.open(kMemoryPortPath), 1);
    EXPECT_TRUE(m_link.readings().empty());
    EXPECT_EQ(m_link.readingCount(), 0u);
}

TEST_F(KoraComm, OnlyOpenClearsTheAnswer)
{
    arrive({0xB0});
    m_link.onReceive(0, 0);
    ASSERT_EQ(m_link.acknowledged(), 1);
    EXPECT_EQ(m_link.close(), 1);
    EXPECT_EQ(m_link.acknowledged(), 1);
    ASSERT_EQ(m_link.open(kMemoryPortPath), 1);
    EXPECT_EQ(m_link.acknowledged(), 0);
}

TEST_F(KoraComm, StopWithoutReaderAndDestructionWithARunningReader)
{
    EXPECT_EQ(m_link.stopReader(), 1);
    platform::CMemoryFarEnd far(m_clock);
    auto other = std::make_unique<CKoraComm>(m_clock, far.makePort());
    ASSERT_EQ(other->open(kMemoryPortPath), 1);
    other->setTimeout(5000);
    ASSERT_EQ(other->startReader({}, 0, 1), 1);
    far.send({0x01});
    ASSERT_TRUE(waitUntil([&] { return other->readingCount() == 1; }));  // in its pause
    other.reset();  // stops the reader before the handler goes away
    SUCCEED();
}

// A line error with nothing queued calls the handler, which waits for one
// byte up to the read time-out (not less): with none, the read has timed
// out, nothing was read and the 50 ms pause follows. A byte within the
// time-out is read as any other, so an answer after the error still counts.
TEST_F(KoraComm, LineErrorMakesTheHandlerWaitForAByteUpToTheReadTimeOut)
{
    for (const std::uint32_t error : {platform::kFrameError, platform::kOverrunError,
                                      platform::kParityError, platform::kBreak}) {
        SCOPED_TRACE(error);
        m_clock.clearPauses();
        ASSERT_EQ(m_link.startReader({}, 0xB0, 1), 1);
        injectAndAwaitTheHandlersRead(error);
        // Its pause follows the read.
        const auto handled = [&] { return !m_clock.pauses().empty(); };
        EXPECT_FALSE(testsupport::moveClock(m_clock, m_far, 2500, handled));
        EXPECT_FALSE(testsupport::moveClock(m_clock, m_far, 2500, handled))
            << "gave up at the time-out, not after it";
        EXPECT_EQ(m_link.timedOut(), 0);
        EXPECT_TRUE(testsupport::moveClock(m_clock, m_far, 1, handled));
        ASSERT_TRUE(waitUntil(handled));
        EXPECT_EQ(m_link.timedOut(), 1);
        EXPECT_EQ(m_link.readingCount(), 0u);
        EXPECT_EQ(m_link.acknowledged(), 0);
        EXPECT_EQ(pauses(), (std::vector<std::uint32_t>{50}));
        ASSERT_EQ(m_link.stopReader(), 1);
    }

    m_clock.clearPauses();
    ASSERT_EQ(m_link.startReader({}, 0xB0, 1), 1);
    injectAndAwaitTheHandlersRead(platform::kFrameError);
    m_clock.advance(4000);
    arrive({0xB0});
    ASSERT_TRUE(waitUntil([&] { return m_link.acknowledged() == 1; }));
    EXPECT_EQ(m_link.timedOut(), 0);
    EXPECT_EQ(m_link.readings(),
              (std::vector<CKoraComm::Reading>{{0xB0, m_link.readings()[0].atMs}}));
    EXPECT_GE(m_link.readings()[0].atMs, 4000u);
}

}  // namespace
