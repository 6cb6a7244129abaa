#include "platform/win32/CWin32DeviceContext.h"

namespace platform::win32 {

int CWin32DeviceContext::setDIBitsToDevice(int x, int y, int width, int height,
                                           const std::uint8_t* pixels,
                                           const std::uint8_t* bitmapInfo)
{
    if (!pixels || !bitmapInfo || width <= 0 || height <= 0) {
        return 0;
    }
    return SetDIBitsToDevice(m_dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0,
                             0, 0, static_cast<UINT>(height), pixels,
                             reinterpret_cast<const BITMAPINFO*>(bitmapInfo), DIB_RGB_COLORS);
}

}  // namespace platform::win32
