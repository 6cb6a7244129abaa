#pragma once

#include <cstdint>
#include <memory>

namespace firmware {

// One unit of the memory image (an S2 page, or one S0/S1/S9 record) or one
// boot-loader command. The block owns its address and data buffers.
struct DataBlock {
    std::int32_t length = 0;                  // bytes at data
    std::int32_t recordCount = 0;             // S2 records copied into a page; 0 otherwise
    std::unique_ptr<std::uint8_t[]> address;  // addressLength bytes, low byte first; may be null
    std::unique_ptr<std::uint8_t[]> data;     // length bytes
    std::int32_t addressLength = 2;
};

}  // namespace firmware
