#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// How the simulated boot loader behaves; the defaults are a healthy one.
struct SimOptions {
    bool silent = false;              // never answers
    std::uint8_t answer = 0xB0;       // the answer byte (another value: a wrong answer)
    std::uint32_t answerDelayMs = 0;  // from the wake-up to the answer
    std::uint32_t noise = 0;          // garbage bytes sent just before the answer
    std::optional<std::uint32_t> hangupAfterPages;  // the line dies after this many pages
    // Pauses as the boot loader sees them: the bytes leave the wire one after
    // another at the rate the host set, and a pause runs from the end of one
    // byte on the wire to the start of the next. False: as the bytes arrive.
    bool wire = true;
    std::uint32_t toleranceMs = 10;  // a pause may be this much shorter than required (the
                                     // reading thread may be scheduled late on a busy machine)
    std::uint32_t patienceMs = 0;    // gives up on a pause longer than required by more than
                                     // this (0: waits for ever)
};

}  // namespace sim
