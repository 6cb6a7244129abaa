#include "cli/JsonText.h"

#include <cstdint>

#include "platform/TextFormat.h"

namespace cli {

namespace {

template <typename Json>
std::string textOf(const Json& value, int indent)
{
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The length of the UTF-8 character at the start of `text`; 0 when it is
// not one.
std::size_t characterLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;   // the second byte's range, narrowed where the
    std::uint8_t high = 0xBF;  // lead byte allows less (RFC 3629)
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string jsonText(const nlohmann::ordered_json& value, int indent)
{
    return textOf(value, indent);
}

std::string jsonText(const nlohmann::json& value, int indent)
{
    return textOf(value, indent);
}

bool isUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = characterLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

void putName(nlohmann::ordered_json& object, const std::string& key, const std::string& name,
             const std::string& bytesKey)
{
    object[key] = name;
    if (!isUtf8(name)) {
        object[bytesKey] =
            platform::hexText(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    }
}

}  // namespace cli
