#pragma once

#include <array>
#include <cstdint>

namespace firmware {

// Base-16 values exactly as the C library's strtol(text, nullptr, 16) reads
// a text of one or two characters (leading white space and a sign accepted,
// reading stops at the first non-digit, no digit gives 0), low 8 bits kept.
// Built once from strtol itself, so the fast path cannot drift from it.
namespace hex {

std::uint8_t pairValue(char first, char second);
std::uint8_t singleValue(char digit);

// The lookup table behind pairValue, indexed by (first << 8) | second.
const std::uint8_t* pairTable();

// Strict hex digits: the value 0..15, or -1 for any other character.
inline constexpr std::array<signed char, 256> kNibble = [] {
    std::array<signed char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
               : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
               : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                      : static_cast<signed char>(-1);
    }
    return t;
}();

}  // namespace hex

}  // namespace firmware
