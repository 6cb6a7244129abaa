#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"

namespace {

using platform::CMemoryFarEnd;
using platform::CMemoryPort;
using platform::ISerialPort;
using platform::LineSettings;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class MemoryPort : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_port->open("/memory/kora")) << m_port->lastError(); }

    Bytes takeAll()
    {
        Bytes got(static_cast<std::size_t>(std::max(m_port->bytesWaiting(), 0)));
        got.resize(m_port->readQueued(got.data(), got.size()));
        return got;
    }

    platform::CVirtualClock m_clock;
    CMemoryFarEnd m_far{m_clock};
    std::unique_ptr<CMemoryPort> m_port = m_far.makePort();
};

TEST_F(MemoryPort, CarriesBytesBothWaysInOrder)
{
    EXPECT_EQ(m_port->path(), "/memory/kora");
    EXPECT_EQ(m_far.openedPath(), "/memory/kora");
    const Bytes out{0xB1, 0xB1, 0x00};
    EXPECT_EQ(m_port->write(out.data(), out.size(), 100), 3u);
    EXPECT_EQ(m_port->write(out.data(), 1, 100), 1u);
    EXPECT_EQ(m_far.receive(), (Bytes{0xB1, 0xB1, 0x00, 0xB1}));
    EXPECT_TRUE(m_far.receive().empty());
    EXPECT_EQ(m_far.writtenCount(), 4u);
    EXPECT_EQ(m_far.writeCount(), 2u);

    ASSERT_TRUE(m_far.send({1, 2}));
    ASSERT_TRUE(m_far.send({3}));
    EXPECT_EQ(m_port->bytesWaiting(), 3);
    std::uint8_t two[2] = {};
    EXPECT_EQ(m_port->readQueued(two, 2), 2u);
    EXPECT_EQ(Bytes(two, two + 2), (Bytes{1, 2}));
    EXPECT_EQ(m_far.queuedAtDevice(), 1u);
    EXPECT_EQ(takeAll(), Bytes{3});
    EXPECT_EQ(m_port->readQueued(two, 2), 0u);  // nothing queued: nothing waited for
}

// One device end holds the line; a named line opens only by its path; a
// refusal, a line that is gone and a failing close read as the system's do.
TEST(MemoryPortOpen, FollowsTheRulesOfAnExclusiveDevice)
{
    CMemoryFarEnd far(platform::systemClock(), "/memory/COM3");
    auto port = far.makePort();
    EXPECT_FALSE(port->open("/memory/COM4"));
    EXPECT_EQ(port->lastError(), "/memory/COM4: no such device");
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(port->path().empty());
    EXPECT_FALSE(far.send({1}));  // nobody listens

    far.refuseOpen("permission denied");
    EXPECT_FALSE(port->open("/memory/COM3"));
    EXPECT_EQ(port->lastError(), "/memory/COM3: permission denied");
    far.refuseOpen({});
    ASSERT_TRUE(port->open("/memory/COM3"));
    EXPECT_TRUE(far.deviceOpen());

    auto second = far.makePort();
    EXPECT_FALSE(second->open("/memory/COM3"));
    EXPECT_EQ(second->lastError(), "/memory/COM3 is busy: another program holds it");
    EXPECT_EQ(second->bytesWaiting(), -1);
    EXPECT_TRUE(second->close());  // not open: nothing to do

    far.failNextClose("Input/output error");
    EXPECT_FALSE(port->close());
    EXPECT_EQ(port->lastError(), "/memory/COM3: close: Input/output error");
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->path(), "/memory/COM3");
    EXPECT_TRUE(port->close());
    EXPECT_TRUE(port->path().empty());
    EXPECT_TRUE(second->open("/memory/COM3"));
    far.failNextClose("Input/output error");
    second.reset();  // destruction closes, whatever the far end asked
    EXPECT_FALSE(far.deviceOpen());
    EXPECT_TRUE(far.openedPath().empty());
    EXPECT_FALSE(far.dtr());

    far.hangUp();
    EXPECT_FALSE(port->open("/memory/COM3"));
    EXPECT_EQ(port->lastError(), "/memory/COM3: no such device");
}

TEST_F(MemoryPort, TakesUsualSettingsRefusesOthersAndCloseRestoresWhatOpenFound)
{
    EXPECT_EQ(m_far.lineSettings(), (LineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_port->baudRate(), 0u);
    ASSERT_TRUE(m_port->setLine({19200, 8, 0, 0}));
    EXPECT_EQ(m_port->baudRate(), 19200u);
    const struct {
        LineSettings settings;
        const char* error;
    } refused[] = {
        {{31337, 8, 0, 0}, "/memory/kora: unsupported baud rate 31337"},
        {{0, 8, 0, 0}, "/memory/kora: unsupported baud rate 0"},
        {{9600, 9, 0, 0}, "/memory/kora: unsupported data bits 9"},
        {{9600, 8, 5, 0}, "/memory/kora: unsupported parity code 5"},
        {{9600, 8, 0, 1}, "/memory/kora: unsupported stop-bit code 1"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.error);
        EXPECT_FALSE(m_port->setLine(r.settings));
        EXPECT_EQ(m_port->lastError(), r.error);
    }
    LineSettings now;
    ASSERT_TRUE(m_port->getLine(now));
    EXPECT_EQ(now, (LineSettings{19200, 8, 0, 0}));
    ASSERT_TRUE(m_port->setLine({9600, 7, 2, 2}));
    EXPECT_EQ(m_far.settingsApplied(),
              (std::vector<LineSettings>{{19200, 8, 0, 0}, {9600, 7, 2, 2}}));

    EXPECT_FALSE(m_far.dtr());
    ASSERT_TRUE(m_port->raiseDtr());
    EXPECT_TRUE(m_far.dtr());
    EXPECT_EQ(m_far.dtrRaises(), 1u);
    m_far.send({1, 2});
    m_far.injectLineError(platform::kFrameError);

    ASSERT_TRUE(m_port->close());
    EXPECT_EQ(m_far.lineSettings(), (LineSettings{9600, 8, 0, 0}));
    EXPECT_FALSE(m_far.dtr());
    EXPECT_EQ(m_port->baudRate(), 0u);
    EXPECT_FALSE(m_port->getLine(now));
    EXPECT_EQ(now, (LineSettings{0, 0, 0, 0}));
    EXPECT_FALSE(m_port->raiseDtr());
    ASSERT_TRUE(m_port->open("/memory/kora"));
    EXPECT_EQ(m_port->bytesWaiting(), 0);  // unread input went with the close
    EXPECT_EQ(m_port->takeLineErrors(), 0u);
}

// Injected errors stay pending until taken or purged, and end a wait.
TEST_F(MemoryPort, LineErrorsArePendingUntilTakenOrPurged)
{
    m_far.injectLineError(platform::kFrameError);
    m_far.injectLineError(platform::kOverrunError);
    EXPECT_EQ(m_port->wait(0, true, false), ISerialPort::Wait::Readable);
    EXPECT_EQ(m_port->bytesWaiting(), 0);
    EXPECT_EQ(m_port->takeLineErrors(), platform::kFrameError | platform::kOverrunError);
    EXPECT_EQ(m_port->takeLineErrors(), 0u);
    EXPECT_EQ(m_port->wait(0, true, false), ISerialPort::Wait::TimedOut);

    m_far.injectLineError(platform::kParityError | platform::kBreak);
    m_far.send({7, 8});
    ASSERT_TRUE(m_port->purgeInput());
    EXPECT_EQ(m_far.purges(), 1u);
    EXPECT_EQ(m_port->bytesWaiting(), 0);
    EXPECT_EQ(m_port->takeLineErrors(), 0u);
}

// What the in-memory line adds to the ports' common rules (the contract
// suite): its far end sees the waits, and the bytes that came before a
// hang-up are still read, as an adapter's buffer would hand them over.
TEST_F(MemoryPort, WaitEndsOnInputAndAfterTheBytesBeforeAHangUp)
{
    // A wait without limit on another thread ends as the byte comes.
    auto waiting = std::async(std::launch::async, [&] { return m_port->wait(-1, true, true); });
    ASSERT_TRUE(m_far.awaitWaiting());
    m_far.send({9});
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), ISerialPort::Wait::Readable);

    // Bytes that came before the hang-up are still read; then it is gone.
    m_far.hangUp();
    EXPECT_EQ(m_port->wait(-1, true, true), ISerialPort::Wait::Readable);
    EXPECT_EQ(takeAll(), Bytes{9});
    EXPECT_EQ(m_port->wait(-1, true, true), ISerialPort::Wait::Gone);
    EXPECT_EQ(m_port->lastError(), "/memory/kora: the line is gone (hang-up)");
    EXPECT_EQ(m_port->wait(5, false, true), ISerialPort::Wait::TimedOut);
    EXPECT_GE(m_far.waits(), 3u);
}

// The far end faults writes: short, gone in the middle, held up until
// released or until the budget has passed on the line's clock.
TEST_F(MemoryPort, WritesEndShortWhenTheFarEndFaultsThem)
{
    const Bytes out(10, 0x55);
    m_far.shortenNextWrite(4);
    EXPECT_EQ(m_port->write(out.data(), out.size(), 100), 4u);
    EXPECT_EQ(m_port->lastError(), "/memory/kora: write: the driver took 4 of 10 bytes");
    EXPECT_EQ(m_port->write(out.data(), out.size(), 100), 10u);  // only the next one
    EXPECT_EQ(m_far.receive().size(), 14u);

    m_far.blockWrites();
    auto held = std::async(std::launch::async, [&] { return m_port->write(out.data(), 3, 2000); });
    ASSERT_TRUE(m_far.awaitHeldWrite());
    m_far.releaseWrites();
    ASSERT_EQ(held.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(held.get(), 3u);
    EXPECT_EQ(m_far.lastWriteBudgetMs(), 2000u);

    m_far.hangUpAfter(6);
    EXPECT_EQ(m_port->write(out.data(), out.size(), 100), 6u);
    EXPECT_EQ(m_port->lastError(), "/memory/kora: write: the line is gone (hang-up)");
    EXPECT_EQ(m_port->write(out.data(), 1, 100), 0u);
    EXPECT_EQ(m_far.receive(), Bytes(3 + 6, 0x55));
}

TEST_F(MemoryPort, HeldUpWriteGivesUpWhenItsBudgetHasPassedOnTheClock)
{
    m_far.blockWrites();
    const Bytes out(3, 0x41);
    auto held = std::async(std::launch::async, [&] { return m_port->write(out.data(), 3, 2268); });
    ASSERT_TRUE(m_far.awaitHeldWrite());
    m_clock.advance(2267);
    EXPECT_EQ(held.wait_for(30ms), std::future_status::timeout) << "gave up early";
    m_clock.advance(1);
    ASSERT_EQ(held.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(held.get(), 0u);
    EXPECT_EQ(m_port->lastError(), "/memory/kora: write: line blocked, 3 bytes not taken");
    EXPECT_TRUE(m_far.receive().empty());

    // A hang-up ends a held write at once.
    auto gone = std::async(std::launch::async, [&] { return m_port->write(out.data(), 3, 5000); });
    ASSERT_TRUE(m_far.awaitHeldWrite());
    m_far.hangUp();
    ASSERT_EQ(gone.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(gone.get(), 0u);
    EXPECT_EQ(m_port->lastError(), "/memory/kora: write: the line is gone (hang-up)");
}

// On the real clock the budget is real time.
TEST(MemoryPortRealTime, HeldUpWriteGivesUpAfterItsBudget)
{
    CMemoryFarEnd far;
    auto port = far.makePort();
    ASSERT_TRUE(port->open("/memory/kora"));
    far.blockWrites();
    const std::uint8_t byte = 0x41;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->write(&byte, 1, 30), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(MemoryPortClosed, DoesNothingAndSaysSo)
{
    CMemoryFarEnd far;
    auto port = far.makePort();
    const std::uint8_t byte = 1;
    EXPECT_EQ(port->write(&byte, 1, 10), 0u);
    EXPECT_EQ(port->bytesWaiting(), -1);
    EXPECT_EQ(port->takeLineErrors(), 0u);
    EXPECT_FALSE(port->purgeInput());
    EXPECT_FALSE(port->setLine({9600, 8, 0, 0}));
    EXPECT_EQ(port->wait(0, true, false), ISerialPort::Wait::TimedOut);
    EXPECT_EQ(far.writeCount(), 0u);
}

}  // namespace
