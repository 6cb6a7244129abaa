#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Clock.h"

namespace {

// A pause is measured by the tick count (a run is held up when one lasts a
// second beyond its length). Under wine, GetTickCount64 is a copy that the
// wine server refreshes; tests/windows/hold-server stops this prefix's server
// for 1.2 s once the line below is out, while the loop sleeps 40 ms at a time.
TEST(SystemClock, TickCountFollowsTheHostWhileTheWineServerIsHeld)
{
    platform::CClock& clock = platform::systemClock();
    std::printf("hold the server\n");
    std::fflush(stdout);
    std::uint32_t longest = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        const std::uint32_t start = clock.tickCount();
        Sleep(40);
        longest = std::max(longest, clock.tickCount() - start);
    }
    EXPECT_LT(longest, 600u) << "a sleep of 40 ms read as " << longest << " ms";
}

}  // namespace
