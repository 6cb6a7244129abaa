#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// "0x4F": a byte as the messages and reports name it.
std::string hexByte(std::uint8_t b);

// Two hex digits a byte, no separators: "41A0FF" (lower case: as
// sha256sum prints a digest).
std::string hexText(const std::uint8_t* data, std::size_t count, bool lowerCase = false);

// "1st", "2nd", "11th", "23rd".
std::string ordinal(int n);

}  // namespace platform
