#pragma once

#include "platform/DeviceContext.h"
#include "platform/win32/WinApi.h"

namespace platform::win32 {

// The paint seam on a window system device context: the bitmaps go to
// SetDIBitsToDevice as they are, or, for a screen of another density than
// the 96 dots per inch they were drawn for, stretched to it (places and
// sizes alike).
class CWin32DeviceContext final : public CDeviceContext {
public:
    explicit CWin32DeviceContext(HDC dc, int dpi = USER_DEFAULT_SCREEN_DPI) : m_dc(dc), m_dpi(dpi)
    {
    }
    int setDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* pixels,
                          const std::uint8_t* bitmapInfo) override;
    // The right and bottom edges of what has been painted, in device pixels.
    SIZE paintedExtent() const { return m_extent; }

private:
    int scaled(int pixels) const { return MulDiv(pixels, m_dpi, USER_DEFAULT_SCREEN_DPI); }

    HDC m_dc;
    int m_dpi;
    SIZE m_extent{0, 0};
};

}  // namespace platform::win32
