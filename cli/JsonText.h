#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cli {

// Every JSON text the command line writes is made here. Names from outside
// (paths, port and link names, S0 text, what sysfs says) may be any bytes:
// each byte that is not part of a UTF-8 character is written as U+FFFD,
// where the library would throw and end the program.
std::string jsonText(const nlohmann::ordered_json& value, int indent = -1);
std::string jsonText(const nlohmann::json& value, int indent = -1);

// True when `text` is UTF-8 as JSON takes it: no overlong forms, no
// surrogates (a lone one of a Windows name comes as one), nothing past
// U+10FFFF.
bool isUtf8(std::string_view text);

// `name` under `key`; when it is not UTF-8 (its text then shows U+FFFD),
// also its exact bytes in hex under `bytesKey`, so that it can be found.
void putName(nlohmann::ordered_json& object, const std::string& key, const std::string& name,
             const std::string& bytesKey);

}  // namespace cli
