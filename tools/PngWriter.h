#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// An 8-bit RGBA PNG of `rgba` (width x height x 4 bytes, top row first), no
// filter, the image data in stored deflate blocks (the pictures are tiny),
// no chunk beyond IHDR, IDAT and IEND. Throws std::runtime_error with
// libpng's or zlib's reason.
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace tools
