#include "platform/Clock.h"

#include <chrono>
#include <thread>

#include "platform/BootTime.h"

namespace platform {
namespace {

class CSystemClock final : public CClock {
public:
    std::uint32_t tickCount() override { return static_cast<std::uint32_t>(bootTimeMs()); }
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
