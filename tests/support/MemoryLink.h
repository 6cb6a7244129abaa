#pragma once

#include <chrono>
#include <cstdint>
#include <future>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"

// Helpers of tests on the in-memory serial line.
namespace testsupport {

// The path the in-memory line of the transport and protocol tests opens by.
inline constexpr const char* kMemoryPortPath = "/memory/kora";

// Moves a virtual clock on and lets a thread that waits on the line's
// device end (a read with its time-out, which looks at the clock between
// waits) look at it: true when `ended` says its waiting is over by then,
// false when it has looked at the new time and waits on. No sleeping: the
// device end counts the waits it begins.
template <typename Ended>
bool moveClock(platform::CVirtualClock& clock, const platform::CMemoryFarEnd& far, std::uint32_t ms,
               Ended ended)
{
    using namespace std::chrono_literals;
    clock.advance(ms);
    // The second wait to begin from now on comes after a look at the clock
    // that saw the new time.
    const std::size_t seen = far.waits();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ended()) {
            return true;
        }
        if (far.awaitWaits(seen + 2, 1ms)) {
            return ended();
        }
    }
    return ended();
}

// The same for a task on another thread, which ends with the read.
template <typename T>
bool moveClock(platform::CVirtualClock& clock, const platform::CMemoryFarEnd& far,
               std::future<T>& task, std::uint32_t ms)
{
    return moveClock(clock, far, ms, [&] {
        return task.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    });
}

// Lets every thread that waits on the line go when a test ends, also a
// failing one (whose read or write would wait for a time that never comes):
// the clock jumps far ahead and the line goes away. Declared after the
// futures of a test, so it acts before their destructors wait.
class CLetGo {
public:
    CLetGo(platform::CVirtualClock& clock, platform::CMemoryFarEnd& far)
        : m_clock(clock), m_far(far)
    {
    }
    ~CLetGo()
    {
        m_far.hangUp();
        m_far.releaseWrites();
        m_clock.advance(1u << 30);
    }
    CLetGo(const CLetGo&) = delete;
    CLetGo& operator=(const CLetGo&) = delete;

private:
    platform::CVirtualClock& m_clock;
    platform::CMemoryFarEnd& m_far;
};

}  // namespace testsupport
