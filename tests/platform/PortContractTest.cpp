// The port contract against the system's port on a pseudo-terminal and
// against the in-memory line of the tests.
#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "platform/posix/SerialPort.h"
#include "tests/platform/PortContract.h"
#include "tests/support/PtyPair.h"

namespace {

using portcontract::Bytes;

// The termios port on the slave of a pseudo-terminal; the test plays the
// far end on the master.
class PtyFarEnd {
public:
    static constexpr bool kCanHangUp = true;
    static constexpr int kWaitSlackMs = 500;

    std::unique_ptr<platform::ISerialPort> makePort()
    {
        return std::make_unique<platform::CSerialPort>();
    }
    std::string path() { return m_pty.slavePath(); }
    void send(platform::ISerialPort&, const Bytes& bytes) { m_pty.send(bytes); }
    Bytes receive(platform::ISerialPort&, std::size_t count) { return m_pty.receive(count, 5000); }
    void hangUp() { m_pty.closeMaster(); }

private:
    testsupport::CPtyPair m_pty;
};

// The in-memory line: its far end takes every write as it is made.
class MemoryFarEnd {
public:
    static constexpr bool kCanHangUp = true;
    static constexpr int kWaitSlackMs = 500;

    std::unique_ptr<platform::ISerialPort> makePort() { return m_far.makePort(); }
    std::string path() { return "/memory/kora"; }
    void send(platform::ISerialPort&, const Bytes& bytes) { ASSERT_TRUE(m_far.send(bytes)); }
    Bytes receive(platform::ISerialPort&, std::size_t) { return m_far.receive(); }
    void hangUp() { m_far.hangUp(); }

private:
    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock};
};

}  // namespace

namespace portcontract {
using Ports = ::testing::Types<PtyFarEnd, MemoryFarEnd>;
INSTANTIATE_TYPED_TEST_SUITE_P(Linux, PortContract, Ports);
}  // namespace portcontract
