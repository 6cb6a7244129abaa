#pragma once

// The rules every serial port obeys, whatever its far end: one typed suite,
// run by each system's tests against each port with a small adapter for
// its far end (a pseudo-terminal, the in-memory line, the Win32 port on
// wine's COM port). An adapter is a default-constructible class with:
//   std::unique_ptr<platform::ISerialPort> makePort();  // not yet open
//   std::string path();                     // what the port opens (empty:
//                                           // no line here, the suite skips)
//   void send(platform::ISerialPort& port, const Bytes& bytes);
//       // the far end sends these to the port
//   Bytes receive(platform::ISerialPort& port, std::size_t count);
//       // what the far end got of the port's writes: `count` bytes, or
//       // fewer when they do not come within seconds
//   static constexpr bool kCanHangUp;       // whether hangUp() exists
//   void hangUp();                          // the line goes away
//   static constexpr int kWaitSlackMs;      // how late a timed wait may end
// An echoing line (Win32 under wine) sends by writing through the port,
// and its receive reads the echo back.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ISerialPort.h"

namespace portcontract {

using Bytes = std::vector<std::uint8_t>;
using Wait = platform::ISerialPort::Wait;

template <typename Adapter>
class PortContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_far.path().empty()) {
            GTEST_SKIP() << "no line to test on";
        }
        m_port = m_far.makePort();
        ASSERT_TRUE(m_port->open(m_far.path())) << m_port->lastError();
        ASSERT_TRUE(m_port->setLine({19200, 8, 0, 0})) << m_port->lastError();
        ASSERT_TRUE(m_port->purgeInput()) << m_port->lastError();
    }

    // Waits (never spinning, at most a few seconds) until `count` bytes are
    // queued; the count then.
    int awaitQueued(int count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_port->bytesWaiting() < count && std::chrono::steady_clock::now() < until) {
            m_port->wait(20, true, false);
        }
        return m_port->bytesWaiting();
    }

    Bytes takeQueued()
    {
        Bytes got(static_cast<std::size_t>(std::max(m_port->bytesWaiting(), 0)));
        got.resize(m_port->readQueued(got.data(), got.size()));
        return got;
    }

    Adapter m_far;
    std::unique_ptr<platform::ISerialPort> m_port;
};

TYPED_TEST_SUITE_P(PortContract);

// What one end writes the other gets, every byte, in order.
TYPED_TEST_P(PortContract, CarriesBytesInOrder)
{
    Bytes out(600);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    EXPECT_EQ(this->m_port->write(out.data(), out.size(), 2000), out.size())
        << this->m_port->lastError();
    EXPECT_EQ(this->m_far.receive(*this->m_port, out.size()), out);

    this->m_far.send(*this->m_port, {0xB0, 0x01, 0x02});
    ASSERT_EQ(this->awaitQueued(3), 3);
    std::uint8_t two[2] = {};
    ASSERT_EQ(this->m_port->readQueued(two, 2), 2u);
    EXPECT_EQ(Bytes(two, two + 2), (Bytes{0xB0, 0x01}));
    EXPECT_EQ(this->m_port->bytesWaiting(), 1);
    EXPECT_EQ(this->takeQueued(), Bytes{0x02});
    EXPECT_EQ(this->m_port->readQueued(two, 2), 0u) << "a read never waits";
}

// A purge drops what was received and not read, and nothing after it.
TYPED_TEST_P(PortContract, PurgeDropsOnlyWhatIsQueued)
{
    this->m_far.send(*this->m_port, {1, 2, 3, 4, 5});
    ASSERT_EQ(this->awaitQueued(5), 5);
    EXPECT_EQ(this->m_port->takeLineErrors(), 0u);
    EXPECT_TRUE(this->m_port->purgeInput()) << this->m_port->lastError();
    EXPECT_EQ(this->m_port->bytesWaiting(), 0);
    this->m_far.send(*this->m_port, {6});
    ASSERT_EQ(this->awaitQueued(1), 1);
    EXPECT_EQ(this->takeQueued(), Bytes{6});
}

// A wait ends on input, on a wake-up it watches (which stays until taken
// back), or when its time is up, and not before.
TYPED_TEST_P(PortContract, WaitEndsOnInputOnWakeUpAndOnTime)
{
    auto& port = *this->m_port;
    ASSERT_TRUE(port.clearWake()) << port.lastError();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.wait(40, true, true), Wait::TimedOut);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(40));
    EXPECT_LT(took, std::chrono::milliseconds(40 + TypeParam::kWaitSlackMs));

    port.wakeWaiter();
    EXPECT_EQ(port.wait(-1, true, true), Wait::Woken);
    EXPECT_EQ(port.wait(-1, false, true), Wait::Woken) << "the wake-up stays";
    EXPECT_EQ(port.wait(20, true, false), Wait::TimedOut) << "a wake-up not watched";
    ASSERT_TRUE(port.clearWake());
    EXPECT_EQ(port.wait(20, false, true), Wait::TimedOut) << "taken back";

    // A wait without limit on another thread ends as the wake-up comes.
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        port.wakeWaiter();
    });
    EXPECT_EQ(port.wait(-1, true, true), Wait::Woken);
    waker.join();
    ASSERT_TRUE(port.clearWake());

    this->m_far.send(port, {9});
    EXPECT_EQ(port.wait(5000, true, true), Wait::Readable);
    ASSERT_EQ(this->awaitQueued(1), 1);
    EXPECT_EQ(this->takeQueued(), Bytes{9});
}

// A line that goes away (an adapter pulled): the wait says it is gone, and a
// write fails naming the port, never counted as sent. (What was queued may
// go with the line, as a terminal's hang-up flushes it.)
TYPED_TEST_P(PortContract, LineThatGoesAwayIsGoneNotSilent)
{
    if constexpr (!TypeParam::kCanHangUp) {
        GTEST_SKIP() << "this far end cannot go away";
    } else {
        auto& port = *this->m_port;
        this->m_far.hangUp();
        EXPECT_EQ(port.wait(1000, true, false), Wait::Gone);
        const std::uint8_t byte = 0x41;
        EXPECT_EQ(port.write(&byte, 1, 500), 0u);
        EXPECT_NE(port.lastError().find(this->m_far.path()), std::string::npos) << port.lastError();
    }
}

// Closed, a port does nothing and says so; close twice is no failure.
TYPED_TEST_P(PortContract, ClosedPortDoesNothing)
{
    auto& port = *this->m_port;
    EXPECT_TRUE(port.close()) << port.lastError();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.path().empty());
    EXPECT_TRUE(port.close());
    const std::uint8_t byte = 0x41;
    EXPECT_EQ(port.write(&byte, 1, 100), 0u);
    std::uint8_t got = 0;
    EXPECT_EQ(port.readQueued(&got, 1), 0u);
}

REGISTER_TYPED_TEST_SUITE_P(PortContract, CarriesBytesInOrder, PurgeDropsOnlyWhatIsQueued,
                            WaitEndsOnInputOnWakeUpAndOnTime, LineThatGoesAwayIsGoneNotSilent,
                            ClosedPortDoesNothing);

}  // namespace portcontract
