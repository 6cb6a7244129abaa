// The pump and the clock of a run on the user-interface thread.
#include <chrono>

#include "platform/wx/MessagePump.h"
#include "tests/wx/GuiFixture.h"

namespace guitest {
namespace {

using Clock = std::chrono::steady_clock;

class PumpTest : public DesktopTest {};

TEST_F(PumpTest, ClockSleepLastsItsTimeAndDispatchesMeanwhile)
{
    bool fired = false;
    after(30, [&] { fired = true; });
    platform::gui::CGuiClock clock([] { return false; });
    const auto start = Clock::now();
    clock.sleep(150);
    const auto slept = Clock::now() - start;
    EXPECT_TRUE(fired) << "no event was dispatched during the pause";
    EXPECT_GE(slept, std::chrono::milliseconds(150));
    EXPECT_LT(slept, std::chrono::milliseconds(1000));
}

TEST_F(PumpTest, StoppedClockSleepsWithoutDispatching)
{
    bool fired = false;
    after(30, [&] { fired = true; });
    platform::gui::CGuiClock clock([] { return true; });
    const auto start = Clock::now();
    clock.sleep(120);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_FALSE(fired);
    platform::gui::pumpPending([] { return true; });
    EXPECT_FALSE(fired);
    settle();
    EXPECT_TRUE(fired);
}

TEST_F(PumpTest, PumpDispatchesWhatWaitsAndReturns)
{
    int calls = 0;
    wxTheApp->CallAfter([&] { ++calls; });
    wxTheApp->CallAfter([&] { ++calls; });
    EXPECT_FALSE(platform::gui::isPumping());
    bool pumpingInside = false;
    wxTheApp->CallAfter([&] { pumpingInside = platform::gui::isPumping(); });
    const auto start = Clock::now();
    platform::gui::pumpPending([] { return false; });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(pumpingInside);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "the pump waited for events";
}

}  // namespace
}  // namespace guitest
