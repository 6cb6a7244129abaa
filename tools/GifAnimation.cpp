#include "tools/GifAnimation.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <gif_lib.h>

namespace tools {
namespace {

[[noreturn]] void fail(const char* step, int error)
{
    const char* why = GifErrorString(error);
    throw std::runtime_error(std::string("giflib: ") + step + ": " + (why ? why : "failed"));
}

}  // namespace

CGifAnimation::CGifAnimation(int width, int height, const std::vector<CRgb>& palette)
    : m_width(width), m_height(height)
{
    int error = 0;
    m_gif = EGifOpen(this, &CGifAnimation::append, &error);
    if (m_gif == nullptr) {
        fail("open", error);
    }
    EGifSetGifVersion(m_gif, true);
    int entries = 2;
    while (entries < static_cast<int>(palette.size())) {
        entries *= 2;
    }
    std::vector<GifColorType> colours(static_cast<std::size_t>(entries), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) {
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    const std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> table(
        GifMakeMapObject(entries, colours.data()), &GifFreeMapObject);
    if (!table) {
        throw std::runtime_error("giflib: no colour table of " + std::to_string(entries));
    }
    // Colour resolution 8, background 0.
    check(EGifPutScreenDesc(m_gif, width, height, 8, 0, table.get()), "screen descriptor");
    const std::uint8_t loop[] = {1, 0, 0};  // sub-block 1: loop count 0, forever
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE), "application block");
    check(EGifPutExtensionBlock(m_gif, 11, "NETSCAPE2.0"), "application block");
    check(EGifPutExtensionBlock(m_gif, 3, loop), "application block");
    check(EGifPutExtensionTrailer(m_gif), "application block");
}

CGifAnimation::~CGifAnimation()
{
    if (m_gif != nullptr) {
        EGifCloseFile(m_gif, nullptr);
    }
}

void CGifAnimation::frame(const std::vector<std::uint8_t>& pixels, int delay)
{
    if (pixels.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {
        throw std::invalid_argument("a frame needs width x height pixels");
    }
    // Packed here, not by EGifGCBToExtension: without a transparent colour
    // that writes index 255, the files have always held 0.
    const std::uint8_t control[] = {0, static_cast<std::uint8_t>(delay),
                                    static_cast<std::uint8_t>(delay >> 8), 0};
    check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "graphic control block");
    check(EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, nullptr), "image descriptor");
    // giflib's LZW is the greedy one the files were first written with, but
    // where the last pixel's code fills the table to a power of two it
    // widens the end code by a bit; neither animation ends there
    // (ResAnimations compares them with the checked-in files). EGifPutLine
    // masks the pixels it is given in place.
    std::vector<GifPixelType> line(pixels.begin(), pixels.end());
    check(EGifPutLine(m_gif, line.data(), static_cast<int>(line.size())), "image data");
}

std::vector<std::uint8_t> CGifAnimation::finish()
{
    int error = 0;
    const int result = EGifCloseFile(m_gif, &error);
    m_gif = nullptr;
    if (result != GIF_OK) {
        fail("trailer", error);
    }
    return std::move(m_bytes);
}

int CGifAnimation::append(GifFileType* gif, const std::uint8_t* bytes, int length)
{
    auto& out = static_cast<CGifAnimation*>(gif->UserData)->m_bytes;
    out.insert(out.end(), bytes, bytes + length);
    return length;
}

void CGifAnimation::check(int result, const char* step) const
{
    if (result != GIF_OK) {
        fail(step, m_gif->Error);
    }
}

}  // namespace tools
