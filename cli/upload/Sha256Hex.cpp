#include "cli/upload/Sha256.h"
#include "platform/TextFormat.h"

namespace cli {

std::string sha256Hex(std::string_view bytes)
{
    CSha256 hash;
    hash.update(bytes);
    const std::array<std::uint8_t, 32> digest = hash.finish();
    return platform::hexText(digest.data(), digest.size(), true);
}

}  // namespace cli
