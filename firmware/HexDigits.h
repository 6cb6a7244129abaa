#pragma once

#include <cstdint>

// Base-16 values exactly as the C library's strtol(text, nullptr, 16) reads
// a text of one or two characters (leading white space and a sign accepted,
// reading stops at the first non-digit, no digit gives 0), low 8 bits kept.
// Built once from strtol itself, so the fast path cannot drift from it.
namespace hex {

std::uint8_t pairValue(char first, char second);
std::uint8_t singleValue(char digit);

// The lookup table behind pairValue, indexed by (first << 8) | second.
const std::uint8_t* pairTable();

}  // namespace hex
