// The port contract against the Win32 port on wine's COM port: a
// pseudo-terminal whose far end echoes every byte (tests/windows/echo-line
// names it in TARNEL_TEST_LINE). The far end sends by the port's own write
// and the echo is what it got.
#include <cstdlib>

#include "platform/win32/CWin32SerialPort.h"
#include "tests/platform/PortContract.h"

namespace {

using portcontract::Bytes;

class EchoLine {
public:
    static constexpr bool kCanHangUp = false;
    static constexpr int kWaitSlackMs = 1000;  // wine's timers are coarser

    std::unique_ptr<platform::ISerialPort> makePort()
    {
        return std::make_unique<platform::win32::CWin32SerialPort>();
    }
    std::string path()
    {
        const char* line = std::getenv("TARNEL_TEST_LINE");
        return line ? line : "";
    }
    void send(platform::ISerialPort& port, const Bytes& bytes)
    {
        ASSERT_EQ(port.write(bytes.data(), bytes.size(), 2000), bytes.size()) << port.lastError();
    }
    Bytes receive(platform::ISerialPort& port, std::size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (port.bytesWaiting() < static_cast<int>(count) &&
               std::chrono::steady_clock::now() < until) {
            port.wait(50, true, false);
        }
        Bytes got(count);
        got.resize(port.readQueued(got.data(), got.size()));
        return got;
    }
    void hangUp() {}
};

}  // namespace

namespace portcontract {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, PortContract, EchoLine);
}  // namespace portcontract
