#pragma once

#include <cstdint>
#include <vector>

struct GifFileType;

// The animations' GIF files, written by giflib: a GIF89a screen with one
// global colour table, the application block that loops forever, and frames
// that each cover the whole screen after a graphic control block with their
// delay.
namespace tools {

struct CRgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

class CGifAnimation {
public:
    // `palette`: at most 256 colours; the table is padded with black to a
    // power of two. Throws std::runtime_error with giflib's reason.
    CGifAnimation(int width, int height, const std::vector<CRgb>& palette);
    ~CGifAnimation();
    CGifAnimation(const CGifAnimation&) = delete;
    CGifAnimation& operator=(const CGifAnimation&) = delete;

    // `pixels`: width x height palette indices, top row first; `delay` in
    // hundredths of a second.
    void frame(const std::vector<std::uint8_t>& pixels, int delay);
    // Writes the trailer and hands over the file's bytes.
    std::vector<std::uint8_t> finish();

private:
    static int append(GifFileType* gif, const std::uint8_t* bytes, int length);
    void check(int result, const char* step) const;

    std::vector<std::uint8_t> m_bytes;
    GifFileType* m_gif = nullptr;
    int m_width, m_height;
};

}  // namespace tools
