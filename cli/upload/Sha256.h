#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cli {

// SHA-256, for the traceability log's note of the file sent: the system's
// library does the hashing (nettle on Linux, CNG's BCrypt on Windows).
class CSha256 {
public:
    CSha256();  // throws std::runtime_error when the system has no SHA-256
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest; the object is spent afterwards.
    std::array<std::uint8_t, 32> finish();

private:
    struct State;  // the library's hash context
    std::unique_ptr<State> m_state;
};

// The lower-case hex digest of `bytes`, as sha256sum prints it.
std::string sha256Hex(std::string_view bytes);

}  // namespace cli
