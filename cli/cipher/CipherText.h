#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Why a text cannot go through the cipher and come back as it was, with
// both files reading alike.
struct CipherRefusal {
    std::int32_t line = 0;  // 1-based
    std::string text;
};

// A text the cipher tools accept holds only the cipher's 62 characters, CR
// and LF; each CR stands right before an LF; and a line shorter than six
// characters is followed by nothing but line ends (an enciphered file's
// reading ends at such a line). The same test holds for the plain and the
// enciphered form of a text: both have their line ends in the same places.
std::optional<CipherRefusal> cipherRefusal(std::string_view text);

// The plain form of an accepted enciphered text, by the reader's cipher.
std::string decipherText(std::string_view stored);

}  // namespace cli
