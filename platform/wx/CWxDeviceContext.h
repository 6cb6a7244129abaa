#pragma once

#include "platform/DeviceContext.h"

class wxDC;

namespace platform::gui {

// The paint seam on a toolkit device context: 8-bit device-independent
// bitmaps with their colour table are drawn as true-colour pixels.
class CWxDeviceContext final : public platform::CDeviceContext {
public:
    explicit CWxDeviceContext(wxDC& dc) : m_dc(dc) {}
    int setDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* pixels,
                          const std::uint8_t* bitmapInfo) override;

private:
    wxDC& m_dc;
};

}  // namespace platform::gui
