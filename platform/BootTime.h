#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the system started, on the system's clock that goes
// on counting while the machine is suspended: a pause that spans a sleep of
// the machine shows its whole length. posix/BootTime.cpp on Linux (CLOCK_BOOTTIME),
// win32/BootTime.cpp on Windows (the performance counter).
std::uint64_t bootTimeMs();

}  // namespace platform
