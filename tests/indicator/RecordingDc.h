#pragma once

#include <cstdint>
#include <vector>

#include "platform/DeviceContext.h"

// A device context that records every paint call.
class CRecordingDc final : public platform::CDeviceContext {
public:
    struct CCall {
        int x, y, width, height;
        const std::uint8_t* pixels;
        const std::uint8_t* bitmapInfo;
    };
    int setDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* pixels,
                          const std::uint8_t* bitmapInfo) override
    {
        m_calls.push_back({x, y, width, height, pixels, bitmapInfo});
        return height;
    }
    std::vector<CCall> m_calls;
};
