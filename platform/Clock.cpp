#include "platform/Clock.h"

#include <chrono>
#include <thread>

#include "platform/BootTime.h"

namespace platform {
namespace {

class CSystemClock final : public CClock {
public:
    // The tick count goes on through a suspend, so a pause that spans one
    // shows its length; the fine spans (a byte's line time, the wait for the
    // last byte to leave) come from the steady clock.
    std::uint32_t tickCount() override { return static_cast<std::uint32_t>(bootTimeMs()); }
    std::uint64_t microseconds() override
    {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch())
                .count());
    }
    void sleep(std::uint32_t ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

}  // namespace

CClock& systemClock()
{
    static CSystemClock clock;
    return clock;
}

}  // namespace platform
