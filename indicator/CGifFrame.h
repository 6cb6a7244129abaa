#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform {
class CDeviceContext;
}

namespace indicator {

// One decoded GIF image, ready to paint: a device-independent bitmap of
// 8-bit pixel indices (rows top first, padded to 4 bytes) with its header
// and colour table, plus the image's display time and place in the picture.
class CGifFrame {
public:
    // Pixel blocks come from calloc: a large zeroed block then costs no
    // clearing pass.
    struct CFree {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    using CPixelBlock = std::unique_ptr<std::uint8_t[], CFree>;

    static constexpr int kHeaderSize = 40;
    // The colour table always holds all 256 entries (those past
    // 2^m_bitsPerPixel are black), so no pixel byte, however corrupt the
    // stream it came from, can index past the table when painted.
    static constexpr int kTableEntries = 256;
    static constexpr int kBitmapInfoSize = kHeaderSize + 4 * kTableEntries;

    // Sizes the frame: a fresh header block and a pixel block of
    // m_stride x height bytes, all zero (pixels a stream does not reach
    // show colour 0). Returns false, leaving the frame empty, for a size
    // outside 1..65535 or bits outside 1..8, or when memory runs out.
    bool create(int width, int height, int bitsPerPixel);

    // Paints the whole frame with its top-left corner at (x, y).
    int draw(platform::CDeviceContext& dc, int x, int y) const;

    // Colour table entry i (0 <= i < 256) as blue, green, red, reserved.
    void setColor(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    std::unique_ptr<std::uint8_t[]> m_bitmapInfo;  // header + colour table
    std::uint8_t* m_colors = nullptr;              // into m_bitmapInfo
    CPixelBlock m_pixels;                          // m_stride x m_height
    int m_bitsPerPixel = 0;                        // the file's table has 2^m_bitsPerPixel entries
    int m_stride = 0;
    int m_delayMs = 0;  // 0 when the file gives none
    int m_height = 0;
    int m_width = 0;
    int m_left = 0;
    int m_top = 0;
};

}  // namespace indicator
