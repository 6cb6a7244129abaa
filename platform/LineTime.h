#pragma once

#include <cstdint>

namespace platform {

// How long characters occupy a serial line: a start bit, 8 data bits and a
// stop bit each, at the line's rate. A rate of 0 (not set yet) counts as
// 9600 bit/s, the rate a port opens with.
inline constexpr std::uint32_t kBitsPerCharacter = 10;
inline constexpr std::uint32_t kDefaultBaudRate = 9600;

constexpr std::uint32_t effectiveBaudRate(std::uint32_t baudRate)
{
    return baudRate ? baudRate : kDefaultBaudRate;
}

// Microseconds `bytes` characters take on the line, rounded up.
constexpr std::uint64_t lineMicroseconds(std::uint64_t bytes, std::uint32_t baudRate)
{
    const std::uint64_t bits = bytes * kBitsPerCharacter * 1000000u;
    const std::uint32_t baud = effectiveBaudRate(baudRate);
    return (bits + baud - 1) / baud;
}

// Milliseconds, as a fraction, for figures and estimates.
constexpr double lineMilliseconds(double bytes, std::uint32_t baudRate)
{
    return bytes * kBitsPerCharacter * 1000.0 / effectiveBaudRate(baudRate);
}

}  // namespace platform
