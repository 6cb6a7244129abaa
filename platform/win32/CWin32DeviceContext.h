#pragma once

#include "platform/DeviceContext.h"
#include "platform/win32/WinApi.h"

namespace platform::win32 {

// The paint seam on a window system device context: the bitmaps go to
// SetDIBitsToDevice as they are.
class CWin32DeviceContext final : public CDeviceContext {
public:
    explicit CWin32DeviceContext(HDC dc) : m_dc(dc) {}
    int setDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* pixels,
                          const std::uint8_t* bitmapInfo) override;

private:
    HDC m_dc;
};

}  // namespace platform::win32
