#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "indicator/CGifFrame.h"

namespace indicator {

// The frames of an animation, in file order. The list only grows.
class CGifFrameList {
public:
    // Appends every frame of the GIF file at `path` that decodes. Returns 0
    // when the file cannot be read, is larger than 2 GiB - 1 byte (the
    // firmware reader's limit), or is not a GIF (its first two bytes are
    // not "GI"); otherwise the number of frames held now, earlier ones
    // included. A frame that fails to decode is dropped and reading goes
    // on; reading ends at the trailer or at the end of the data.
    int readGif(const char* path);
    // The same on a file already in memory; reads only inside the buffer.
    int readGif(const std::uint8_t* data, std::size_t size);

    // Takes ownership of the frame and adds it at the end.
    void append(std::unique_ptr<CGifFrame> frame);

    int count() const { return static_cast<int>(m_frames.size()); }
    const CGifFrame& frame(int index) const { return *m_frames[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CGifFrame>> m_frames;
};

}  // namespace indicator
