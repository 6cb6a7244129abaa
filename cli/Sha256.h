#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// SHA-256 (FIPS 180-4), for the traceability log's note of the file sent.
class CSha256 {
public:
    CSha256();
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest; the object is spent afterwards.
    std::array<std::uint8_t, 32> finish();

private:
    void block(const std::uint8_t* bytes);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;  // bytes taken so far
};

// The lower-case hex digest of `bytes`, as sha256sum prints it.
std::string sha256Hex(std::string_view bytes);

}  // namespace cli
