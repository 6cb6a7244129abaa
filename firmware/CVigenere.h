#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace firmware {

// The line cipher of enciphered firmware files: a Vigenère square over 62
// characters with a built-in key that runs on across the whole file; CR and
// LF pass unchanged and use no key character, a NUL ends the text.
//
// findRow and codeDecode are the square's row and column scans; decode
// uses lookup tables made from the same square (a test holds them equal).
class CVigenere {
public:
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr std::string_view kKey = "Kolpa58Tzu71qe";
    static constexpr int kSize = 62;

    using Operation = char (CVigenere::*)(int row, char c) const;

    CVigenere() = default;

    // Deciphers the first length bytes of text in place; throws CTextError
    // with the column text at the first character outside the alphabet
    // (the characters before it are deciphered already).
    void decode(char* text, const std::int32_t& length) const;

    // The walk over the text with any per-character operation.
    void applyKey(char* text, std::int32_t length, Operation operation) const;

    int findRow(char keyChar) const;
    char codeDecode(int row, char c) const;

    // The table decode uses for a row: the plain character, or 0 for a
    // character outside the alphabet.
    const std::array<char, 256>& decodeTable(int row) const;

    using Square = std::array<std::array<char, kSize>, kSize>;
    // Row r, column k holds alphabet[(r + 1 + k) % 62]. Filled once for the
    // whole program and read-only afterwards, so readers on several threads
    // never race.
    static const Square& square();

private:
    static Square fillSquare();
};

// The stored form of a plain text, which decode turns back: an alphabet
// character becomes the cell of its key character's row at its column; CR
// and LF pass and use no key character; any other character passes
// unchanged and uses one, as decode's walk does (decode refuses it there).
std::string encipherText(std::string_view plain);

// Lines shorter than this end the reading of an enciphered file.
inline constexpr std::size_t kShortLineLength = 6;

}  // namespace firmware
