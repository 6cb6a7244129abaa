#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

// Turns an 8-bit device-independent bitmap (the header and colour table of
// DeviceContext.h, rows padded to 4 bytes) into packed RGB rows, top row
// first, `width` x |height| x 3 bytes: what a toolkit image wants. A pixel
// at or past the table's colour count (0 counts as 256) paints black, so a
// corrupt pixel can never read past the table. Returns an empty vector for
// a header it cannot paint (not 40 bytes, not 8 bits, no size).
inline std::vector<std::uint8_t> dibToRgb(const std::uint8_t* pixels,
                                          const std::uint8_t* bitmapInfo)
{
    auto get32 = [bitmapInfo](int at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bitmapInfo[at]) |
                                         (static_cast<std::uint32_t>(bitmapInfo[at + 1]) << 8) |
                                         (static_cast<std::uint32_t>(bitmapInfo[at + 2]) << 16) |
                                         (static_cast<std::uint32_t>(bitmapInfo[at + 3]) << 24));
    };
    if (pixels == nullptr || bitmapInfo == nullptr || get32(0) != 40 ||
        (bitmapInfo[14] | (bitmapInfo[15] << 8)) != 8) {
        return {};
    }
    const int width = get32(4);
    const int height = get32(8);
    const int rows = std::abs(height);
    const std::int32_t used = get32(32);
    const int colours = used <= 0 || used > 256 ? 256 : used;
    if (width <= 0 || rows == 0) {
        return {};
    }
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    const std::uint8_t* table = bitmapInfo + 40;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) *
                                  3);
    std::uint8_t* out = rgb.data();
    for (int r = 0; r < rows; ++r) {
        // A positive height stores the bottom row first.
        const int source = height < 0 ? r : rows - 1 - r;
        const std::uint8_t* row = pixels + static_cast<std::size_t>(source) * stride;
        for (int x = 0; x < width; ++x, out += 3) {
            if (row[x] < colours) {
                const std::uint8_t* bgr = table + 4 * row[x];
                out[0] = bgr[2];
                out[1] = bgr[1];
                out[2] = bgr[0];
            } else {
                out[0] = out[1] = out[2] = 0;
            }
        }
    }
    return rgb;
}

}  // namespace platform
