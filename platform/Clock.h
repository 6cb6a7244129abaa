#pragma once

#include <cstdint>

namespace platform {

// The time seam: the programmer's pauses and the port's time-outs go through
// a clock, so tests can run a whole upload on virtual time.
class CClock {
public:
    virtual ~CClock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual std::uint32_t tickCount() = 0;
    virtual void sleep(std::uint32_t ms) = 0;
};

// The real clock (steady clock, thread sleep).
CClock& systemClock();

}  // namespace platform
