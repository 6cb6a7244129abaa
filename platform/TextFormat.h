#pragma once

#include <cstdint>
#include <string>

namespace platform {

// "0x4F": a byte as the messages and reports name it.
std::string hexByte(std::uint8_t b);

// "1st", "2nd", "11th", "23rd".
std::string ordinal(int n);

}  // namespace platform
