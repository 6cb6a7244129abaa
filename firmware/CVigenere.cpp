#include "firmware/CVigenere.h"

#include <cstring>

#include "firmware/CTextError.h"

namespace firmware {

namespace {

int indexOf(char c)
{
    const auto pos = CVigenere::kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

// Marks of the walk's table; every plain character is above them.
constexpr char kMarkInvalid = 0;
constexpr char kMarkLineEnd = 1;
constexpr char kMarkEnd = 2;

struct Tables {
    // rows[r][stored] = plain under row r; 0 outside the alphabet
    std::array<std::array<char, 256>, CVigenere::kSize> rows{};
    // byKey[j][stored]: the plain character under key position j, or one of
    // the marks below, so the walk needs one look-up per character
    std::array<std::array<char, 256>, CVigenere::kKey.size()> byKey{};

    Tables()
    {
        const int n = CVigenere::kSize;
        for (int r = 0; r < n; ++r) {
            for (int k = 0; k < n; ++k) {
                // row r, column k holds alphabet[(r + 1 + k) % 62]
                const char stored = CVigenere::kAlphabet[(r + 1 + k) % n];
                rows[r][static_cast<unsigned char>(stored)] = CVigenere::kAlphabet[k];
            }
        }
        for (std::size_t j = 0; j < byKey.size(); ++j) {
            byKey[j] = rows[(indexOf(CVigenere::kKey[j]) + n - 1) % n];
            byKey[j]['\r'] = kMarkLineEnd;
            byKey[j]['\n'] = kMarkLineEnd;
            byKey[j][0] = kMarkEnd;
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

const CVigenere::Square& CVigenere::square()
{
    static const Square s = fillSquare();
    return s;
}

CVigenere::Square CVigenere::fillSquare()
{
    Square filled{};
    for (int r = 0; r < kSize; ++r) {
        int source = r + 1;
        for (int k = 0; k < kSize; ++k) {
            if (source == kSize) {
                source = 0;
            }
            filled[r][k] = kAlphabet[source++];
        }
    }
    return filled;
}

int CVigenere::findRow(char keyChar) const
{
    for (int r = 0; r < kSize; ++r) {
        if (square()[r][0] == keyChar) {
            return r;
        }
    }
    throw CTextError(text_errors::kNoRow);
}

char CVigenere::codeDecode(int row, char c) const
{
    for (int col = 0; col < kSize; ++col) {
        if (square()[row][col] == c) {
            return kAlphabet[col];
        }
    }
    throw CTextError(text_errors::kNoColumn);
}

const std::array<char, 256>& CVigenere::decodeTable(int row) const
{
    return tables().rows[row];
}

void CVigenere::applyKey(char* text, std::int32_t length, Operation operation) const
{
    if (length <= 0) {
        return;
    }
    std::size_t j = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == 0) {
            return;
        }
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (j == kKey.size()) {
            j = 0;
        }
        const int row = findRow(kKey[j]);
        ++j;
        text[i] = (this->*operation)(row, c);
    }
}

namespace {

// Sixteen characters at a time with the compiler's vector types: index in the
// alphabet, minus the key's index, modulo 62, back to a character.
using Bytes = unsigned char __attribute__((vector_size(16)));

struct KeyStreams {
    // at[j]: the key indexes of sixteen characters starting at key position j
    std::array<Bytes, CVigenere::kKey.size()> at{};
    KeyStreams()
    {
        for (std::size_t j = 0; j < at.size(); ++j) {
            for (std::size_t m = 0; m < 16; ++m) {
                at[j][m] =
                    static_cast<unsigned char>(indexOf(CVigenere::kKey[(j + m) % at.size()]));
            }
        }
    }
};

const KeyStreams& keyStreams()
{
    static const KeyStreams k;
    return k;
}

// Deciphers 16 alphabet characters in place; false (nothing written) when
// any of them is not in the alphabet.
bool decodeSixteen(char* text, const Bytes& key)
{
    Bytes c;
    std::memcpy(&c, text, 16);
    const Bytes upper = (c >= 'A') & (c <= 'Z');
    const Bytes lower = (c >= 'a') & (c <= 'z');
    const Bytes digit = (c >= '0') & (c <= '9');
    const Bytes valid = upper | lower | digit;
    std::uint64_t halves[2];
    std::memcpy(halves, &valid, 16);
    if ((halves[0] & halves[1]) != ~std::uint64_t{0}) {
        return false;
    }
    const Bytes index =
        ((c - 'A') & upper) | ((c - ('a' - 26)) & lower) | ((c - ('0' - 52)) & digit);
    Bytes d = index - key;
    d += static_cast<Bytes>(index < key) & 62;
    const Bytes plain = d + 'A' + (static_cast<Bytes>(d >= 26) & 6) +
                        (static_cast<Bytes>(d >= 52) & static_cast<unsigned char>(-75));
    std::memcpy(text, &plain, 16);
    return true;
}

}  // namespace

// Line by line: the characters of a line go sixteen at a time while they are
// all in the alphabet; the rest of a line (its CR, a NUL, a bad character)
// goes one at a time through the table.
void CVigenere::decode(char* text, const std::int32_t& length) const
{
    const Tables& t = tables();
    const KeyStreams& streams = keyStreams();
    constexpr std::size_t kKeyLength = kKey.size();
    std::size_t j = 0;
    std::int32_t i = 0;
    while (i < length) {
        const void* lf = std::memchr(text + i, '\n', static_cast<std::size_t>(length - i));
        const std::int32_t end =
            lf ? static_cast<std::int32_t>(static_cast<const char*>(lf) - text) : length;
        while (i + 16 <= end && decodeSixteen(text + i, streams.at[j])) {
            i += 16;
            j = (j + 16) % kKeyLength;
        }
        for (; i < end; ++i) {
            const char plain = t.byKey[j][static_cast<unsigned char>(text[i])];
            if (plain > kMarkEnd) {
                text[i] = plain;
                j = j + 1 == kKeyLength ? 0 : j + 1;
            } else if (plain == kMarkEnd) {
                return;
            } else if (plain == kMarkInvalid) {
                throw CTextError(text_errors::kNoColumn);
            }
        }
        if (lf) {
            ++i;  // the LF: unchanged, no key character
        }
    }
}

std::string encipherText(std::string_view plain)
{
    const CVigenere cipher;
    const CVigenere::Square& square = CVigenere::square();
    std::string stored(plain);
    std::size_t j = 0;
    for (char& c : stored) {
        if (c == '\r' || c == '\n') {
            continue;
        }
        // Deciphering finds c in the key's row and gives the alphabet at its
        // column: the stored character is the row's cell at the plain one's.
        const int row = cipher.findRow(CVigenere::kKey[j]);
        j = (j + 1) % CVigenere::kKey.size();
        const std::size_t column = CVigenere::kAlphabet.find(c);
        if (column != std::string_view::npos) {
            c = square[row][column];
        }
    }
    return stored;
}

}  // namespace firmware
