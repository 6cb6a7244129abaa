#pragma once

#include <cstddef>
#include <cstdint>

namespace indicator {

// Decodes the joined LZW code stream of one GIF image (`size` bytes; no
// spare bytes needed) into `pixels`, a block of `stride` x `height` bytes
// whose rows are filled top first, in the four interlace passes when
// `interlaced`. Returns the number of bits consumed, or 0 when the stream
// is corrupt: no code at all, a code above the next free code, a code at
// the next free code with no previous code, or a bad size or code size.
// The end of the data ends the image like an end code; pixels past the
// frame's last one are ignored; pixels the stream does not reach are left
// as they were. A full table (entry 4095 defined) stays as it is until the
// next clear code, the codes staying 12 bits wide (the deferred clear).
std::int64_t decodeLzw(const std::uint8_t* data, std::size_t size, std::uint8_t* pixels,
                       int minCodeSize, int stride, int width, int height, bool interlaced);

}  // namespace indicator
