#include "tests/support/PacedInstrument.h"

#include <chrono>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

#include "tests/support/WaitUntil.h"

namespace testsupport {
namespace {

// True while the thread waits in poll() (the link's reader, done with what
// it took) or is gone.
bool waitsInPoll(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return !in || ((in >> number) && (number == SYS_poll || number == SYS_ppoll));
}

}  // namespace

CPacedInstrument::CPacedInstrument(platform::CVirtualClock& clock, sim::CInstrumentSim& instrument,
                                   std::function<void(std::uint32_t ms)> afterPause)
    : m_clock(clock), m_instrument(instrument), m_afterPause(std::move(afterPause))
{
    m_clock.setSleepHook([this](std::uint32_t ms) { onPause(ms); });
}

CPacedInstrument::~CPacedInstrument()
{
    m_clock.setSleepHook(nullptr);
}

void CPacedInstrument::onPause(std::uint32_t ms)
{
    if (std::this_thread::get_id() != m_uploader) {
        m_reader = static_cast<pid_t>(::syscall(SYS_gettid));
        ++m_readerTook;
        return;
    }
    m_instrument.drain(ms);
    if (!m_stuck) {
        m_stuck = !waitUntil(
            [this] {
                const pid_t reader = m_reader.load();
                return m_readerTook.load() >= m_instrument.bytesSent() &&
                       (!reader || waitsInPoll(reader));
            },
            std::chrono::seconds(10), std::chrono::microseconds(20));
    }
    if (m_afterPause) {
        m_afterPause(ms);
    }
}

}  // namespace testsupport
