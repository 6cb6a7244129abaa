#include <gtest/gtest.h>

#include "platform/PortErrors.h"

namespace {

using platform::drainPauseMs;
using platform::sentAfterDrain;

// A drain pauses for the queued bytes' line time (10 bits a byte), rounded
// up by a millisecond so it never looks again too early, and never past the
// time left.
struct PauseCase {
    std::size_t queued;
    std::uint32_t baud;
    int leftMs;
    int pauseMs;
};

class DrainPause : public testing::TestWithParam<PauseCase> {};

TEST_P(DrainPause, FollowsTheLineTimeWithinTheTimeLeft)
{
    const PauseCase& c = GetParam();
    EXPECT_EQ(drainPauseMs(c.queued, c.baud, c.leftMs), c.pauseMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrainPause,
                         testing::Values(PauseCase{96, 9600, 1000, 101},      // 100 ms of bytes
                                         PauseCase{96, 0, 1000, 101},         // no rate: 9600
                                         PauseCase{1, 115200, 1000, 1},       // under a millisecond
                                         PauseCase{4096, 300, 500, 500},      // capped
                                         PauseCase{1u << 31, 50, 2000, 2000}  // no overflow
                                         ));

TEST(SentAfterDrain, CountsWhatLeftTheQueue)
{
    EXPECT_EQ(sentAfterDrain(10, 0), 10u);
    EXPECT_EQ(sentAfterDrain(10, 4), 6u);
    // The queue held bytes of an earlier write too: nothing of this one left.
    EXPECT_EQ(sentAfterDrain(10, 12), 0u);
}

TEST(PortErrorTexts, NameThePortAndWhatWasAsked)
{
    EXPECT_EQ(platform::lineRefusedText("COM3", {19200, 7, 2, 2}),
              "COM3: the driver did not take the line settings (19200 bit/s, 7 data bits, "
              "parity 2, stop bits 2)");
    EXPECT_EQ(platform::notTakenText("/dev/ttyUSB0", 5),
              "/dev/ttyUSB0: write: line blocked, 5 bytes not taken");
    EXPECT_EQ(platform::notSentText("COM1", 12), "COM1: 12 bytes could not be sent (line blocked)");
}

}  // namespace
