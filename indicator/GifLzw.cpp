#include "indicator/GifLzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace indicator {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;
// Every entry is one character longer than an earlier one, so no string
// is longer than the table.
constexpr int kMaxStringLength = kTableSize;

// One table entry, packed so that a lookup touches one place. `first` and
// `length` let a string be written straight into its place, last
// character first.
struct CEntry {
    std::uint16_t prefix;
    std::uint16_t length;
    std::uint8_t suffix;
    std::uint8_t first;
    std::uint16_t unused;
};

// Where the next pixel goes: rows in order, or in the four interlace passes
// (rows 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...), skipping passes that
// start at or beyond the height.
class CRowCursor {
public:
    CRowCursor(std::uint8_t* pixels, int stride, int width, int height, bool interlaced)
        : m_pixels(pixels),
          m_stride(stride),
          m_width(width),
          m_height(height),
          m_interlaced(interlaced),
          m_row(pixels)
    {
    }

    // Room left in the current row, after moving to the next row when the
    // current one is full; 0 once past the last row.
    int room()
    {
        if (m_x == m_width) {
            m_x = 0;
            m_y = nextRow(m_y);
            if (m_y >= m_height) {
                m_x = m_width;
                return 0;
            }
            m_row = m_pixels + static_cast<std::ptrdiff_t>(m_y) * m_stride;
        }
        return m_width - m_x;
    }
    std::uint8_t* at() const { return m_row + m_x; }
    void advance(int count) { m_x += count; }

private:
    int nextRow(int y) const
    {
        if (!m_interlaced) {
            return y + 1;
        }
        if (y % 8 == 0) {
            return y + 8 < m_height ? y + 8 : passStart(4);
        }
        if (y % 4 == 0) {
            return y + 8 < m_height ? y + 8 : passStart(2);
        }
        if (y % 2 == 0) {
            return y + 4 < m_height ? y + 4 : passStart(1);
        }
        return y + 2;
    }
    int passStart(int first) const
    {
        while (first > 1 && first >= m_height) {
            first /= 2;
        }
        return first;
    }

    std::uint8_t* m_pixels;
    int m_stride;
    int m_width;
    int m_height;
    bool m_interlaced;
    std::uint8_t* m_row;
    int m_x = 0;
    int m_y = 0;
};

}  // namespace

std::int64_t decodeLzw(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                       int minCodeSize, int stride, int width, int height, bool interlaced)
{
    if (data == nullptr || pixels == nullptr || width <= 0 || height <= 0 || stride < width ||
        minCodeSize < 1 || minCodeSize >= kMaxCodeBits) {
        return 0;
    }
    const std::uint64_t bitCount = static_cast<std::uint64_t>(size) * 8;
    std::int64_t remaining = static_cast<std::int64_t>(width) * height;

    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    // Fixed storage of one call: no allocation per code.
    CEntry table[kTableSize];
    for (int c = 0; c < clear; ++c) {
        const auto character = static_cast<std::uint8_t>(c);
        table[c] = {0, 1, character, character, 0};
    }

    CRowCursor cursor(pixels, stride, width, height, interlaced);
    std::uint8_t spill[kMaxStringLength];
    int codeWidth = minCodeSize + 1;
    unsigned mask = (1u << codeWidth) - 1;
    int nextFree = clear + 2;
    int previous = -1;
    std::uint64_t position = 0;

    while (remaining > 0) {
        std::uint32_t word = 0;
        const std::size_t byte = position >> 3;
        if (byte + 4 <= size) {  // a whole 32-bit word inside the data
            std::memcpy(&word, data + byte, 4);
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap32(word);
            }
        } else {
            if (position + static_cast<unsigned>(codeWidth) > bitCount) {
                break;  // the end of the data ends the image like an end code
            }
            for (std::size_t i = 0; byte + i < size; ++i) {
                word |= static_cast<std::uint32_t>(data[byte + i]) << (8 * i);
            }
        }
        // Codes are packed least significant bit first, across sub-blocks.
        const int code = static_cast<int>((word >> (position & 7)) & mask);
        position += static_cast<unsigned>(codeWidth);

        if (code == clear) {
            codeWidth = minCodeSize + 1;
            mask = (1u << codeWidth) - 1;
            nextFree = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) {
            break;
        }
        if (code > nextFree || (code == nextFree && previous < 0)) {
            return 0;  // would follow an entry that was never defined
        }
        if (previous >= 0 && nextFree < kTableSize) {
            // code == nextFree is the string the encoder has just defined:
            // the previous string and its own first character.
            const CEntry& before = table[previous];
            table[nextFree] = {
                static_cast<std::uint16_t>(previous), static_cast<std::uint16_t>(before.length + 1),
                code == nextFree ? before.first : table[code].first, before.first, 0};
            ++nextFree;
            if (nextFree == (1 << codeWidth) && codeWidth < kMaxCodeBits) {
                ++codeWidth;
                mask = (1u << codeWidth) - 1;
            }
        }
        previous = code;

        const int length = table[code].length;
        int room = cursor.room();
        if (length <= room) {
            // The common case: the string fits in the current row.
            std::uint8_t* out = cursor.at() + length;
            for (int c = code, i = 0; i < length; ++i, c = table[c].prefix) {
                *--out = table[c].suffix;
            }
            cursor.advance(length);
            remaining -= length;
            continue;
        }
        std::uint8_t* out = spill + length;
        for (int c = code, i = 0; i < length; ++i, c = table[c].prefix) {
            *--out = table[c].suffix;
        }
        int todo = static_cast<int>(std::min<std::int64_t>(length, remaining));
        remaining -= todo;
        const std::uint8_t* from = spill;
        while (todo > 0 && room > 0) {
            const int part = std::min(todo, room);
            std::memcpy(cursor.at(), from, static_cast<std::size_t>(part));
            cursor.advance(part);
            from += part;
            todo -= part;
            room = todo > 0 ? cursor.room() : 0;
        }
    }
    return static_cast<std::int64_t>(position);
}

}  // namespace indicator
