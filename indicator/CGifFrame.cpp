#include "indicator/CGifFrame.h"

#include <new>

#include "platform/DeviceContext.h"

namespace indicator {

namespace {

void put16(std::uint8_t* p, int value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* p, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

constexpr std::int32_t kPixelsPerMetre = 11811;  // 300 dots per inch

}  // namespace

bool CGifFrame::create(int width, int height, int bitsPerPixel)
{
    m_bitmapInfo.reset();
    m_colors = nullptr;
    m_pixels.reset();
    m_bitsPerPixel = m_stride = m_width = m_height = 0;
    m_delayMs = m_left = m_top = 0;
    if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF || bitsPerPixel < 1 ||
        bitsPerPixel > 8) {
        return false;
    }
    const int stride = width + (4 - width % 4) % 4;
    const auto pixelBytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t[]> info(new (std::nothrow) std::uint8_t[kBitmapInfoSize]());
    CPixelBlock pixels(static_cast<std::uint8_t*>(std::calloc(pixelBytes, 1)));
    if (!info || !pixels) {
        return false;
    }

    std::uint8_t* h = info.get();
    put32(h + 0, kHeaderSize);
    put32(h + 4, width);
    put32(h + 8, -height);  // negative: top row first
    put16(h + 12, 1);       // planes
    put16(h + 14, 8);       // bits per pixel of the rows
    put32(h + 24, kPixelsPerMetre);
    put32(h + 28, kPixelsPerMetre);
    put32(h + 32, kTableEntries);  // colours used: the whole table

    m_bitmapInfo = std::move(info);
    m_colors = m_bitmapInfo.get() + kHeaderSize;
    m_pixels = std::move(pixels);
    m_bitsPerPixel = bitsPerPixel;
    m_stride = stride;
    m_width = width;
    m_height = height;
    return true;
}

int CGifFrame::draw(platform::CDeviceContext& dc, int x, int y) const
{
    if (!m_pixels) {
        return 0;
    }
    return dc.setDIBitsToDevice(x, y, m_width, m_height, m_pixels.get(), m_bitmapInfo.get());
}

void CGifFrame::setColor(int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    std::uint8_t* entry = m_colors + 4 * i;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
}

}  // namespace indicator
