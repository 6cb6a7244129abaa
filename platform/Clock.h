#pragma once

#include <cstdint>

namespace platform {

// The time seam: the programmer's pauses and the port's time-outs go through
// a clock, so tests can run a whole upload on virtual time.
class CClock {
public:
    virtual ~CClock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32. The real clock
    // counts the time the machine was suspended too, so a pause that spans
    // a sleep of the machine shows its whole length.
    virtual std::uint32_t tickCount() = 0;
    // Microseconds since an arbitrary start, for spans shorter than a
    // millisecond (the line time of one character). Only differences over
    // short spans mean anything; by default it has the tick count's
    // resolution, which is exact for a clock that moves in whole
    // milliseconds.
    virtual std::uint64_t microseconds() { return std::uint64_t{tickCount()} * 1000u; }
    virtual void sleep(std::uint32_t ms) = 0;
    // False for a clock whose time moves only when someone sleeps on it (the
    // virtual clock of tests): a thread waiting for a deadline on such a
    // clock cannot sleep until it in real time and must look at the clock
    // again every millisecond.
    virtual bool followsRealTime() const { return true; }
};

// The real clock (the system's boot time, thread sleep).
CClock& systemClock();

}  // namespace platform
