#include "platform/win32/CWin32DeviceContext.h"

#include <algorithm>

namespace platform::win32 {

int CWin32DeviceContext::setDIBitsToDevice(int x, int y, int width, int height,
                                           const std::uint8_t* pixels,
                                           const std::uint8_t* bitmapInfo)
{
    if (!pixels || !bitmapInfo || width <= 0 || height <= 0) {
        return 0;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(bitmapInfo);
    m_extent.cx = std::max<LONG>(m_extent.cx, scaled(x + width));
    m_extent.cy = std::max<LONG>(m_extent.cy, scaled(y + height));
    if (m_dpi == USER_DEFAULT_SCREEN_DPI) {
        return SetDIBitsToDevice(m_dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height),
                                 0, 0, 0, static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
    }
    // Whole pixels of the picture, each a block of the screen's.
    SetStretchBltMode(m_dc, COLORONCOLOR);
    const int left = scaled(x);
    const int top = scaled(y);
    return StretchDIBits(m_dc, left, top, scaled(x + width) - left, scaled(y + height) - top, 0, 0,
                         width, height, pixels, info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace platform::win32
