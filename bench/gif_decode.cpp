// Decodes a GIF file with the indicator's decoder and prints its frame
// count; with --checksum also a checksum of every frame's pixel indices
// (rows without their padding), to compare with gif_slurp.c.
// Usage: gif-decode [--checksum] FILE
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "indicator/CGifFrameList.h"

using indicator::CGifFrame;
using indicator::CGifFrameList;

int main(int argc, char** argv)
{
    const bool checksum = argc == 3 && std::strcmp(argv[1], "--checksum") == 0;
    if (argc != 2 && !checksum) {
        std::fprintf(stderr, "usage: gif-decode [--checksum] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    CGifFrameList frames;
    if (frames.readGif(path) == 0) {
        std::fprintf(stderr, "gif-decode: %s: no frames\n", path);
        return 1;
    }
    if (!checksum) {
        std::printf("frames %d\n", frames.count());
        return 0;
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (int i = 0; i < frames.count(); ++i) {
        const CGifFrame& f = frames.frame(i);
        for (int y = 0; y < f.m_height; ++y) {
            const std::uint8_t* row = f.m_pixels.get() + static_cast<std::size_t>(y) * f.m_stride;
            for (int x = 0; x < f.m_width; ++x) {
                hash = (hash ^ row[x]) * 1099511628211ull;
            }
        }
    }
    std::printf("frames %d checksum %016llx\n", frames.count(),
                static_cast<unsigned long long>(hash));
    return 0;
}
