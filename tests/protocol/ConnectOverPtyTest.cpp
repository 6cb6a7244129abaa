// The connect sequence in real time over a pseudo-terminal, against a far
// end that answers at set moments: bytes that come while the link's handler
// pauses after the byte before must still be read.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "protocol/CDeviceProgrammer.h"
#include "protocol/CMessageError.h"
#include "protocol/CUploadRun.h"
#include "tests/protocol/ProgrammerRig.h"
#include "tests/support/PtyPair.h"

using protocol::CDeviceProgrammer;
using protocol::CMessageError;
using protocol::CUploadRun;

namespace {

using testsupport::Bytes;
using namespace std::chrono_literals;

// Once `afterBytes` have reached the far end, it waits `delay` and sends.
struct Send {
    std::size_t afterBytes;
    std::chrono::milliseconds delay;
    Bytes bytes;
};

// Plays the script on the master side while counting what arrives; stops
// when told or when the line goes away.
class CScriptedFarEnd {
public:
    CScriptedFarEnd(testsupport::CPtyPair& pty, std::vector<Send> script)
        : m_pty(pty), m_script(std::move(script)), m_thread([this] { run(); })
    {
    }
    ~CScriptedFarEnd()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        std::size_t received = 0;
        std::size_t next = 0;
        while (!m_stop) {
            while (next < m_script.size() && received >= m_script[next].afterBytes) {
                std::this_thread::sleep_for(m_script[next].delay);
                m_pty.send(m_script[next].bytes);
                ++next;
            }
            pollfd p{m_pty.master(), POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                std::uint8_t buffer[64];
                const ssize_t n = ::read(m_pty.master(), buffer, sizeof buffer);
                if (n > 0) {
                    received += static_cast<std::size_t>(n);
                }
            }
        }
    }

    testsupport::CPtyPair& m_pty;
    std::vector<Send> m_script;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(ConnectOverPty, AnswerAfterBytesThatCameDuringTheHandlersPauseIsSeen)
{
    constexpr std::size_t kFirstB1 = 1;
    constexpr std::size_t kFB = 20;
    const struct {
        const char* name;
        std::vector<Send> script;
    } cases[] = {
        {"00 and 00 20 ms later after the first B1, the answer after FB",
         {{kFirstB1, 0ms, {0x00}}, {kFirstB1, 20ms, {0x00}}, {kFB, 0ms, {0xB0}}}},
        {"00 after the first B1, the answer 20 ms later",
         {{kFirstB1, 0ms, {0x00}}, {kFirstB1, 20ms, {0xB0}}}},
        {"the answer alone after FB", {{kFB, 0ms, {0xB0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CPtyPair pty;
        testsupport::CCommandSet commands;
        std::atomic<int> pumps{0};
        int acknowledgedAtCheck = -1;
        CDeviceProgrammer* self = nullptr;
        // After the first byte that follows the answer check the run is
        // through it; the link is then released, which ends the sequence.
        CDeviceProgrammer programmer(platform::systemClock(), [&] {
            if (++pumps == static_cast<int>(kFB) + 1) {
                acknowledgedAtCheck = self->link()->acknowledged();
                self->releaseLink();
            }
        });
        self = &programmer;
        programmer.setDocument(&commands);
        ASSERT_EQ(programmer.openPort(pty.slavePath()), 1) << programmer.lastError();
        ASSERT_EQ(programmer.configurePort(static_cast<int>(CUploadRun::kBaudRate)), 1);
        ASSERT_EQ(programmer.startListening(CUploadRun::kAnswerByte, CUploadRun::kAnswerThreshold),
                  1);
        CScriptedFarEnd farEnd(pty, c.script);
        int error = 0;
        std::string detail;
        try {
            programmer.connect();
        } catch (const CMessageError& e) {
            error = e.id();
            detail = e.what();
        }
        EXPECT_EQ(error, 0) << detail;
        EXPECT_EQ(acknowledgedAtCheck, 1);
    }
}

}  // namespace
