#include "sim/CMemoryFarEndLine.h"

#include <algorithm>
#include <chrono>

namespace sim {

namespace {

// A wake-up is looked for at least this often while waiting for the host:
// the in-memory line cannot be woken from here.
constexpr int kWakeLookMs = 20;

}  // namespace

CMemoryFarEndLine::CMemoryFarEndLine(platform::CClock& clock, std::string path)
    : m_path(path), m_farEnd(clock, std::move(path))
{
}

ISimLine::Read CMemoryFarEndLine::read(std::uint8_t* bytes, std::size_t capacity,
                                       std::size_t& count)
{
    count = 0;
    if (m_gone) {
        return Read::Closed;
    }
    // Whether the host has let go is looked at before its bytes are taken:
    // what it wrote before its close is read first.
    m_sawOpen = m_farEnd.deviceOpen();
    if (m_taken.empty()) {
        m_taken = m_farEnd.receive();
    }
    if (!m_taken.empty()) {
        count = std::min(capacity, m_taken.size());
        std::copy_n(m_taken.begin(), count, bytes);
        m_taken.erase(m_taken.begin(), m_taken.begin() + static_cast<std::ptrdiff_t>(count));
        return Read::More;
    }
    return m_arrived && !m_sawOpen.load() ? Read::Closed : Read::Empty;
}

std::size_t CMemoryFarEndLine::send(const std::uint8_t* bytes, std::size_t count)
{
    return !m_gone && m_farEnd.send({bytes, bytes + count}) ? count : 0;
}

ISimLine::Wait CMemoryFarEndLine::waitForHost(int timeoutMs)
{
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (m_woken.load()) {
            return Wait::Woken;
        }
        auto step = std::chrono::milliseconds(kWakeLookMs);
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
            if (left.count() <= 0) {
                return Wait::TimedOut;
            }
            step = std::min(step, left);
        }
        if (m_farEnd.awaitDevice(m_sawOpen.load(), step)) {
            return Wait::Input;
        }
    }
}

void CMemoryFarEndLine::hangUp()
{
    m_gone = true;
    m_farEnd.hangUp();
}

unsigned CMemoryFarEndLine::speed() const
{
    return m_farEnd.lineSettings().baudRate;
}

std::string CMemoryFarEndLine::settingsProblem() const
{
    const platform::LineSettings s = m_farEnd.lineSettings();
    std::string problem;
    auto note = [&problem](bool bad, const char* what) {
        if (bad) {
            problem += problem.empty() ? what : std::string(", ") + what;
        }
    };
    note(s.byteSize != 8, "not 8 data bits");
    note(s.parity != 0, "parity on");
    note(s.stopBits == 2, "two stop bits");
    return problem;
}

}  // namespace sim
