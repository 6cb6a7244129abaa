#include "platform/wx/CWxDeviceContext.h"

#include <cstdint>
#include <cstdlib>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

namespace platform::gui {
namespace {

std::int32_t readInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

constexpr int kHeaderSize = 40;

}  // namespace

int CWxDeviceContext::setDIBitsToDevice(int x, int y, int width, int height,
                                        const std::uint8_t* pixels, const std::uint8_t* bitmapInfo)
{
    if (!pixels || !bitmapInfo || width <= 0 || height <= 0) {
        return 0;
    }
    const std::int32_t dibWidth = readInt32(bitmapInfo + 4);
    const std::int32_t dibHeight = readInt32(bitmapInfo + 8);
    const int bits = bitmapInfo[14] | bitmapInfo[15] << 8;
    if (bits != 8 || dibWidth <= 0 || dibHeight == 0) {
        return 0;
    }
    const bool topDown = dibHeight < 0;
    const int rows = std::abs(dibHeight);
    const int stride = (dibWidth + 3) & ~3;
    width = std::min(width, static_cast<int>(dibWidth));
    height = std::min(height, rows);
    const std::uint8_t* table = bitmapInfo + kHeaderSize;  // blue, green, red, reserved

    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (int row = 0; row < height; ++row) {
        const int source = topDown ? row : rows - 1 - row;
        const std::uint8_t* line = pixels + static_cast<std::size_t>(source) * stride;
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* entry = table + 4 * line[col];
            *rgb++ = entry[2];
            *rgb++ = entry[1];
            *rgb++ = entry[0];
        }
    }
    m_dc.DrawBitmap(wxBitmap(image), x, y, false);
    return height;
}

}  // namespace platform::gui
