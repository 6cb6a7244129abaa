#include "tools/PngWriter.h"

#include <csetjmp>
#include <stdexcept>
#include <string>

#include <png.h>
#include <zlib.h>

namespace tools {
namespace {

struct COutput {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

void append(png_structp png, png_bytep data, png_size_t length)
{
    auto& out = static_cast<COutput*>(png_get_io_ptr(png))->bytes;
    out.insert(out.end(), data, data + length);
}

void noFlush(png_structp) {}

void onError(png_structp png, png_const_charp message)
{
    static_cast<COutput*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The rows, each after its filter byte (0: none), as one zlib stream of
// stored blocks. Not libpng's own IDAT writer: for an image of at most
// 16 KiB it narrows zlib's window to the image (png_deflate_claim), which
// changes the stream's header from 78 01 whatever the level and window one
// sets, and the icons would no longer be the bytes they were.
std::vector<std::uint8_t> imageData(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row =
            rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rowBytes);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> stream(size);
    const int result = compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                                 Z_NO_COMPRESSION);
    if (result != Z_OK) {
        throw std::runtime_error(std::string("zlib: ") + zError(result));
    }
    stream.resize(size);
    return stream;
}

// libpng writes the signature, the header and the chunks' lengths and CRCs.
// No local variable with a destructor lives across the setjmp.
bool writeChunks(COutput& out, png_uint_32 width, png_uint_32 height,
                 const std::vector<std::uint8_t>& data)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onError, onWarning);
    if (png == nullptr) {
        out.error = "no write structure";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (out.error.empty()) {
            out.error = "no info structure";
        }
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data.data(), data.size());
    // png_write_end would refuse: it counts only the IDATs its own writer made.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::invalid_argument("a PNG needs width x height x 4 bytes");
    }
    const std::vector<std::uint8_t> data = imageData(width, height, rgba);
    COutput out;
    if (!writeChunks(out, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     data)) {
        throw std::runtime_error("libpng: " + out.error);
    }
    return std::move(out.bytes);
}

}  // namespace tools
