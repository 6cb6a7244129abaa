#include "cli/cipher/CipherText.h"

#include <cstdio>

#include "firmware/CVigenere.h"

namespace cli {

using firmware::CVigenere;

namespace {

constexpr std::size_t kShortLine = firmware::kShortLineLength;

bool inAlphabet(char c)
{
    return CVigenere::kAlphabet.find(c) != std::string_view::npos;
}

std::string characterText(unsigned char c)
{
    char buf[32];
    if (c == 0) {
        return "a NUL byte";
    }
    if (c == ' ') {
        return "a space";
    }
    if (c == '\t') {
        return "a tab";
    }
    if (c > 0x20 && c < 0x7F) {
        std::snprintf(buf, sizeof buf, "the character '%c'", c);
    } else {
        std::snprintf(buf, sizeof buf, "the byte 0x%02X", c);
    }
    return buf;
}

}  // namespace

std::optional<CipherRefusal> cipherRefusal(std::string_view text)
{
    std::int32_t line = 1;
    std::size_t lineStart = 0;
    std::optional<CipherRefusal> shortLine;  // a short line with only line ends after it, so far
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            const std::size_t end = i > lineStart && text[i - 1] == '\r' ? i - 1 : i;
            if (!shortLine && end - lineStart < kShortLine) {
                shortLine = CipherRefusal{
                    line, std::string(end == lineStart ? "an empty line"
                                                       : "a line shorter than 6 characters") +
                              " ends the reading of an enciphered file: the lines after it are "
                              "not read from it, and the two files would not read alike"};
            }
            ++line;
            lineStart = i + 1;
            continue;
        }
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            if (shortLine) {
                return shortLine;
            }
            return CipherRefusal{line,
                                 "a CR without LF ends the reading of an enciphered file there, "
                                 "and the two files would not read alike"};
        }
        if (shortLine) {
            return shortLine;
        }
        if (!inAlphabet(c)) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "column %zu: %s is not one of the cipher's characters (A-Z, a-z, 0-9)",
                          i - lineStart + 1, characterText(static_cast<unsigned char>(c)).c_str());
            return CipherRefusal{line, buf};
        }
    }
    return std::nullopt;
}

std::string decipherText(std::string_view stored)
{
    std::string plain(stored);
    CVigenere().decode(plain.data(), static_cast<std::int32_t>(plain.size()));
    return plain;
}

}  // namespace cli
