// The time left of the progress bars, summed from the boot loader's tables:
// the same figure, to the millisecond, as the sums once written out by hand.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "cli/display/UploadProgress.h"

using cli::remainingMs;

namespace {

std::uint32_t handWritten(bool connected, std::uint32_t elapsedMs, int done, int total)
{
    const auto lineMs = [](std::uint32_t bytes) { return bytes * 10u * 1000.0 / 19200u; };
    const double perPage = 190u + lineMs(4u + 256u);
    double left = std::max(0, total - done) * perPage + 1015u + lineMs(2u);
    if (!connected) {
        left += std::max(0.0, 1100u + 4480u + lineMs(40u) - elapsedMs);
    }
    return static_cast<std::uint32_t>(left + 0.5);
}

TEST(TimeLeft, IsTheHandWrittenSumForEveryStage)
{
    for (const int total : {0, 1, 5, 364, 65536}) {
        for (const int done : {0, 1, total / 2, total - 1, total, total + 1}) {
            for (const std::uint32_t elapsed : {0u, 1u, 1100u, 5600u, 5601u, 100000u}) {
                for (const bool connected : {false, true}) {
                    EXPECT_EQ(remainingMs(connected, elapsed, done, total),
                              handWritten(connected, elapsed, done, total))
                        << connected << ' ' << elapsed << ' ' << done << '/' << total;
                }
            }
        }
    }
    EXPECT_EQ(remainingMs(true, 0, 5, 5), 1016u);  // finish: 1015 ms and 2 bytes
}

}  // namespace
