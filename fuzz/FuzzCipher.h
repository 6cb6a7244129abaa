#pragma once

#include <string>
#include <string_view>

#include "firmware/CVigenere.h"

namespace fuzz {

// The enciphering CVigenere undoes: an alphabet character moves on by the
// index of the key character; CR and LF pass and use no key character;
// anything else passes unchanged and uses one (the decoder rejects it).
inline std::string encipher(std::string_view plain)
{
    constexpr auto alphabet = firmware::CVigenere::kAlphabet;
    constexpr auto key = firmware::CVigenere::kKey;
    std::string out(plain);
    std::size_t j = 0;
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            continue;
        }
        const auto k = alphabet.find(key[j]);
        j = (j + 1) % key.size();
        const auto p = alphabet.find(c);
        if (p != std::string_view::npos) {
            c = alphabet[(p + k) % alphabet.size()];
        }
    }
    return out;
}

}  // namespace fuzz
