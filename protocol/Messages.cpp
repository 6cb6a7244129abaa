#include "protocol/Messages.h"

#include <array>

namespace protocol {

namespace messages {
namespace {

// Indexed by id - kFirstMessageId.
constexpr std::array<std::string_view, kLastMessageId - kFirstMessageId + 1> kTexts{{
    "Tarnel error",
    "Could not connect to device.",
    "Could not get port state.",
    "Invalid pointer passed to method.",
    "Could not create page buffer.",
    "Could not seize resources.",
    "Could not open port.",
    "Program is already running.",
    "Could not set port timeout.",
    "Timeout error",
    "Bytes written inconsistent with desired write.",
    "No firmware pages to upload.",
    "The transfer was held up: upload again.",
}};

}  // namespace

std::string_view messageText(int id)
{
    if (id < kFirstMessageId || id > kLastMessageId) {
        return {};
    }
    return kTexts[static_cast<std::size_t>(id - kFirstMessageId)];
}

}  // namespace messages

}  // namespace protocol
