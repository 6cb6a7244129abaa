#include "cli/Sha256.h"

namespace cli {

std::string sha256Hex(std::string_view bytes)
{
    CSha256 hash;
    hash.update(bytes);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : hash.finish()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace cli
