#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/VirtualClock.h"

namespace {

TEST(VirtualClock, SleepsMoveTimeAtOnceAndAreRecordedPerThread)
{
    platform::CVirtualClock clock(1000);
    std::vector<std::uint32_t> seenByHook;
    clock.setSleepHook([&](std::uint32_t) { seenByHook.push_back(clock.tickCount()); });

    clock.sleep(50);
    std::thread other([&] { clock.sleep(7); });
    other.join();
    clock.sleep(100);
    clock.advance(3);

    EXPECT_EQ(clock.tickCount(), 1000u + 50 + 7 + 100 + 3);
    // The hook runs before time moves: a simulator stamps bytes with the
    // start of the pause.
    EXPECT_EQ(seenByHook, (std::vector<std::uint32_t>{1000, 1050, 1057}));
    EXPECT_EQ(clock.pausesOf(std::this_thread::get_id()), (std::vector<std::uint32_t>{50, 100}));
    ASSERT_EQ(clock.pauses().size(), 3u);
    EXPECT_EQ(clock.pauses()[1].ms, 7u);
    EXPECT_EQ(clock.pauses()[1].startMs, 1050u);
    EXPECT_FALSE(clock.followsRealTime());

    clock.clearPauses();
    EXPECT_TRUE(clock.pauses().empty());
}

TEST(VirtualClock, TickCountWrapsAtTwoToTheThirtyTwo)
{
    platform::CVirtualClock clock(0xFFFFFFF0u);
    clock.sleep(0x20);
    EXPECT_EQ(clock.tickCount(), 0x10u);
}

}  // namespace
