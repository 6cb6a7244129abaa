#include "platform/BootTime.h"

#include <windows.h>

namespace platform {

// The performance counter goes on through a sleep of the machine (as the
// unbiased interrupt time does not), in steps far finer than a millisecond.
// GetTickCount64 counts the same but is a copy in memory shared with the
// process, which under wine the wine server refreshes: a server held up for a
// second freezes it and then makes it jump, and a pause of 50 ms would read
// as one of a second. The counter reads the host's clock itself.
std::uint64_t bootTimeMs()
{
    static const std::uint64_t perSecond = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<std::uint64_t>(frequency.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
    // Whole seconds and the rest apart: ticks * 1000 would overflow after
    // 58 years at 10 MHz, but sooner at higher rates.
    return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

}  // namespace platform
