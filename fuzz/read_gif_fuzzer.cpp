// Feeds arbitrary bytes to the GIF decoder. A crash, a sanitizer report, a
// leak or a hang is a finding; a clean rejection is not.
#include <cstddef>
#include <cstdint>

#include "indicator/CGifFrameList.h"

using indicator::CGifFrame;
using indicator::CGifFrameList;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CGifFrameList frames;
    frames.readGif(data, size);
    // Touch every decoded pixel and the table entry it names, the way a
    // painter would, so a frame that claims more than it holds shows up.
    unsigned sum = 0;
    for (int i = 0; i < frames.count(); ++i) {
        const CGifFrame& f = frames.frame(i);
        for (int y = 0; y < f.m_height; ++y) {
            for (int x = 0; x < f.m_width; ++x) {
                const std::uint8_t p = f.m_pixels[static_cast<std::size_t>(y) * f.m_stride + x];
                sum += f.m_colors[4 * p];
            }
        }
    }
    return sum == 0xFFFFFFFF ? -1 : 0;
}
