#pragma once

#include <cstdint>

namespace platform {

// The paint seam. A device context takes device-independent bitmaps: a
// 40-byte header (size, width, height, planes, bits per pixel, compression,
// image size, resolution, colours used, colours important; little-endian)
// followed by the colour table of blue, green, red, reserved entries. A
// negative height in the header means the top row comes first in `pixels`.
// The indicator only hands over 8-bit bitmaps whose table holds all 256
// entries, so any pixel byte is a valid index; rows are padded to 4 bytes.
class CDeviceContext {
public:
    virtual ~CDeviceContext() = default;

    // Paints `width` x `height` pixels of the bitmap with its top-left
    // corner at (x, y). Returns the number of rows painted, 0 on failure.
    virtual int setDIBitsToDevice(int x, int y, int width, int height, const std::uint8_t* pixels,
                                  const std::uint8_t* bitmapInfo) = 0;
};

}  // namespace platform
