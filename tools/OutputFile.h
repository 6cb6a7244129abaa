#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Writes `bytes` as the whole file at `path`; false when it cannot.
bool writeFile(const std::string& path, std::string_view bytes);

inline bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeFile(path,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tools
