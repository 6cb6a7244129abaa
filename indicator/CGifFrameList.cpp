#include "indicator/CGifFrameList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <sys/stat.h>

#include "indicator/CByteReader.h"
#include "indicator/GifLzw.h"
#include "platform/Utf8Path.h"

namespace indicator {

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr int kMaxPixelsPerCode = 4096;  // no LZW string is longer
// The largest file read, as for firmware files: lengths stay 32-bit
// counts, and a link to an endless device ends here instead of in memory.
constexpr std::size_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

struct CRgb {
    std::uint8_t red, green, blue;
};

bool readColorTable(CByteReader& in, int entries, CRgb* table)
{
    if (in.remaining() < 3 * static_cast<std::size_t>(entries)) {
        return false;
    }
    for (int i = 0; i < entries; ++i) {
        in.readByte(table[i].red);
        in.readByte(table[i].green);
        in.readByte(table[i].blue);
    }
    return true;
}

// Skips data sub-blocks up to and including the 0 that ends them.
bool skipSubBlocks(CByteReader& in)
{
    for (;;) {
        std::uint8_t length = 0;
        if (!in.readByte(length)) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        if (!in.skip(length)) {
            return false;
        }
    }
}

// Joins the data sub-blocks of an image into one buffer, measuring the
// chain first so the buffer is allocated once. False when the data ends
// before the 0 that closes the chain.
bool readImageData(CByteReader& in, std::vector<std::uint8_t>& joined)
{
    CByteReader measure = in;
    std::size_t total = 0;
    std::uint8_t length = 0;
    for (;;) {
        if (!measure.readByte(length)) {
            return false;
        }
        if (length == 0) {
            break;
        }
        if (!measure.skip(length)) {
            return false;
        }
        total += length;
    }
    joined.resize(total);
    std::uint8_t* out = joined.data();
    while (in.readByte(length) && length != 0) {
        const std::uint8_t* block = in.here();
        in.skip(length);
        std::copy(block, block + length, out);
        out += length;
    }
    return true;
}

// A frame that needs more pixels than its code stream could ever produce
// is not worth allocating: the stream is corrupt or cut short.
bool streamCanFill(std::size_t dataBytes, int minCodeSize, int width, int height)
{
    const std::uint64_t codes =
        static_cast<std::uint64_t>(dataBytes) * 8 / static_cast<std::uint64_t>(minCodeSize + 1);
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
           codes * kMaxPixelsPerCode;
}

class CGifReader {
public:
    CGifReader(const std::uint8_t* data, std::size_t size, CGifFrameList& frames)
        : m_in(data, size), m_frames(frames)
    {
    }

    void read()
    {
        std::uint8_t flags = 0;
        if (!m_in.skip(6 + 4) || !m_in.readByte(flags) || !m_in.skip(2)) {
            return;  // too short for the header and the screen descriptor
        }
        m_globalBits = (flags & 7) + 1;
        const int entries = 1 << m_globalBits;
        if (flags & 0x80) {
            if (!readColorTable(m_in, entries, m_global)) {
                return;
            }
        } else {
            for (int i = 0; i < entries; ++i) {
                const auto grey = static_cast<std::uint8_t>(i);
                m_global[i] = {grey, grey, grey};
            }
        }

        std::uint8_t block = 0;
        while (m_in.readByte(block)) {
            if (block == kTrailer) {
                return;
            }
            const bool ok = block == kExtension ? readExtension()
                            : block == kImage   ? readImage()
                                                : true;  // padding between blocks
            if (!ok) {
                return;  // the data ends inside a block
            }
        }
    }

private:
    bool readExtension()
    {
        std::uint8_t label = 0;
        if (!m_in.readByte(label)) {
            return false;
        }
        if (label != kGraphicControl) {
            return skipSubBlocks(m_in);
        }
        // Block size (4), flags, delay in hundredths, transparent index,
        // terminator. Only the delay is used.
        int delay = 0;
        if (!m_in.skip(2) || !m_in.readU16(delay) || !m_in.skip(2)) {
            return false;
        }
        m_pendingDelay = delay;
        return true;
    }

    bool readImage()
    {
        int left = 0, top = 0, width = 0, height = 0;
        std::uint8_t flags = 0;
        if (!m_in.readU16(left) || !m_in.readU16(top) || !m_in.readU16(width) ||
            !m_in.readU16(height) || !m_in.readByte(flags)) {
            return false;
        }
        const bool hasLocal = flags & 0x80;
        const bool interlaced = flags & 0x40;
        const int bits = hasLocal ? (flags & 7) + 1 : m_globalBits;
        CRgb local[256];
        if (hasLocal && !readColorTable(m_in, 1 << bits, local)) {
            return false;
        }
        std::uint8_t minCodeSize = 0;
        if (!m_in.readByte(minCodeSize) || !readImageData(m_in, m_data)) {
            return false;
        }
        const int delay = m_pendingDelay;
        m_pendingDelay = 0;

        if (!streamCanFill(m_data.size(), minCodeSize, width, height)) {
            return true;  // this frame is dropped, the next may be fine
        }
        auto frame = std::make_unique<CGifFrame>();
        if (!frame->create(width, height, bits)) {
            return true;
        }
        frame->m_left = left;
        frame->m_top = top;
        frame->m_delayMs = delay * 10;
        const CRgb* table = hasLocal ? local : m_global;
        for (int i = 0; i < (1 << bits); ++i) {
            frame->setColor(i, table[i].red, table[i].green, table[i].blue);
        }
        if (decodeLzw(m_data.data(), m_data.size(), frame->m_pixels.get(), minCodeSize,
                      frame->m_stride, width, height, interlaced) != 0) {
            m_frames.append(std::move(frame));
        }
        return true;
    }

    CByteReader m_in;
    CGifFrameList& m_frames;
    int m_globalBits = 1;
    CRgb m_global[256] = {};
    int m_pendingDelay = 0;            // of the last graphic control block, in hundredths
    std::vector<std::uint8_t> m_data;  // one image's joined code stream, reused
};

}  // namespace

int CGifFrameList::readGif(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb"),
                                                         std::fclose);
    if (!file) {
        return 0;
    }
    // One buffer of the file's size (one byte more to see the end without
    // growing); grown only for a file that is longer than it said.
    struct stat info {};
    std::size_t capacity = 65536;
    if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
            return 0;  // too large: read like a file that is not a GIF
        }
        capacity = static_cast<std::size_t>(info.st_size) + 1;
    }
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t size = 0;
    for (;;) {
        // A read error ends the data where it happened, like the end of file.
        const std::size_t got = std::fread(data.get() + size, 1, capacity - size, file.get());
        size += got;
        if (size < capacity) {
            break;
        }
        if (size > kMaxFileSize) {
            return 0;
        }
        // At most one byte over the limit, to tell a file of the largest
        // size from a longer one.
        const std::size_t grown = std::min(2 * capacity, kMaxFileSize + 1);
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
        std::copy(data.get(), data.get() + size, larger.get());
        data = std::move(larger);
        capacity = grown;
    }
    file.reset();
    return readGif(data.get(), size);
}

int CGifFrameList::readGif(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size < 2 || data[0] != 'G' || data[1] != 'I') {
        return 0;
    }
    CGifReader(data, size, *this).read();
    return count();
}

void CGifFrameList::append(std::unique_ptr<CGifFrame> frame)
{
    if (frame) {
        m_frames.push_back(std::move(frame));
    }
}

}  // namespace indicator
