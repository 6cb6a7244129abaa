#include "firmware/CVigenere.h"

#include "firmware/CTextError.h"

std::array<std::array<char, CVigenere::kSize>, CVigenere::kSize> CVigenere::s_square;

namespace {

int indexOf(char c)
{
    const auto pos = CVigenere::kAlphabet.find(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

struct Tables {
    // rows[r][stored] = plain under row r; 0 outside the alphabet
    std::array<std::array<char, 256>, CVigenere::kSize> rows{};
    // the row of each key position
    std::array<int, CVigenere::kKey.size()> keyRows{};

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
        for (std::size_t j = 0; j < CVigenere::kKey.size(); ++j) {
            keyRows[j] = (indexOf(CVigenere::kKey[j]) + n - 1) % n;
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

CVigenere::CVigenere()
{
    fillSquare();
}

void CVigenere::fillSquare()
{
    for (int r = 0; r < kSize; ++r) {
        int source = r + 1;
        for (int k = 0; k < kSize; ++k) {
            if (source == kSize) {
                source = 0;
            }
            s_square[r][k] = kAlphabet[source++];
        }
    }
}

int CVigenere::findRow(char keyChar) const
{
    for (int r = 0; r < kSize; ++r) {
        if (s_square[r][0] == keyChar) {
            return r;
        }
    }
    throw CTextError(text_errors::kNoRow);
}

char CVigenere::codeDecode(int row, char c) const
{
    for (int col = 0; col < kSize; ++col) {
        if (s_square[row][col] == c) {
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

void CVigenere::decode(char* text, const std::int32_t& length) const
{
    const Tables& t = tables();
    const std::size_t keyLength = kKey.size();
    std::size_t j = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (c == 0) {
            return;
        }
        const char plain = t.rows[t.keyRows[j]][static_cast<unsigned char>(c)];
        if (plain == 0) {
            throw CTextError(text_errors::kNoColumn);
        }
        text[i] = plain;
        if (++j == keyLength) {
            j = 0;
        }
    }
}
