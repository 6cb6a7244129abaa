#include "GifWriter.h"

#include <fstream>

namespace giftools {
namespace {

void put16(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

int tableBits(std::size_t entries)
{
    int bits = 1;
    while ((std::size_t{1} << bits) < entries) {
        ++bits;
    }
    return bits;
}

void putTable(std::vector<std::uint8_t>& out, const std::vector<CRgb>& table)
{
    const std::size_t entries = std::size_t{1} << tableBits(table.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const CRgb c = i < table.size() ? table[i] : CRgb{};
        out.insert(out.end(), {c.red, c.green, c.blue});
    }
}

void putSubBlocks(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data)
{
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
}

std::vector<std::uint8_t> interlace(const std::vector<std::uint8_t>& pixels, int width, int height)
{
    std::vector<std::uint8_t> out;
    out.reserve(pixels.size());
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < height; y += step) {
            const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
            out.insert(out.end(), row, row + width);
        }
    }
    return out;
}

}  // namespace

void CBitWriter::put(unsigned code, int width)
{
    m_pending |= code << m_pendingBits;
    m_pendingBits += width;
    while (m_pendingBits >= 8) {
        m_bytes.push_back(static_cast<std::uint8_t>(m_pending));
        m_pending >>= 8;
        m_pendingBits -= 8;
    }
}

std::vector<std::uint8_t> CBitWriter::bytes() const
{
    std::vector<std::uint8_t> out = m_bytes;
    if (m_pendingBits > 0) {
        out.push_back(static_cast<std::uint8_t>(m_pending));
    }
    return out;
}

std::vector<std::uint8_t> encodeLzw(const std::vector<std::uint8_t>& pixels, int minCodeSize,
                                    FullTable full)
{
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    // child[(code << 8) | character]: the entry that extends code by the
    // character, 0 when there is none.
    std::vector<std::uint16_t> child(4096 * 256);
    CBitWriter out;
    int width = minCodeSize + 1;
    unsigned nextFree = clear + 2;
    auto reset = [&] {
        std::fill(child.begin(), child.end(), 0);
        width = minCodeSize + 1;
        nextFree = clear + 2;
    };
    out.put(clear, width);
    if (pixels.empty()) {
        out.put(end, width);
        return out.bytes();
    }
    unsigned current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const unsigned k = pixels[i];
        if (const unsigned next = child[(current << 8) | k]; next != 0) {
            current = next;
            continue;
        }
        out.put(current, width);
        if (nextFree < 4096 && !(full == FullTable::ClearBefore4095 && nextFree == 4095)) {
            child[(current << 8) | k] = static_cast<std::uint16_t>(nextFree);
            // The decoder defines this entry one code later, and widens its
            // codes when its next free code reaches 2^width.
            if (nextFree == (1u << width) && width < 12) {
                ++width;
            }
            ++nextFree;
        } else if (full != FullTable::KeepGoing) {
            // After entry 4095 the decoder learns the last entry from the
            // code just sent, so the clear follows it.
            out.put(clear, width);
            reset();
        }
        current = k;
    }
    out.put(current, width);
    out.put(end, width);
    return out.bytes();
}

CGifWriter::CGifWriter(int width, int height, std::vector<CRgb> globalTable, bool gif87,
                       int globalBits)
{
    const char* signature = gif87 ? "GIF87a" : "GIF89a";
    m_out.assign(signature, signature + 6);
    put16(m_out, width);
    put16(m_out, height);
    const int bits = globalTable.empty() ? globalBits : tableBits(globalTable.size());
    m_out.push_back(
        static_cast<std::uint8_t>((globalTable.empty() ? 0 : 0x80) | 0x70 | (bits - 1)));
    m_out.push_back(0);  // background
    m_out.push_back(0);  // aspect
    if (!globalTable.empty()) {
        putTable(m_out, globalTable);
    }
}

void CGifWriter::loopForever()
{
    const std::string id = "NETSCAPE2.0";
    m_out.insert(m_out.end(), {0x21, 0xFF, 11});
    m_out.insert(m_out.end(), id.begin(), id.end());
    m_out.insert(m_out.end(), {3, 1, 0, 0, 0});
}

void CGifWriter::comment(const std::string& text)
{
    m_out.insert(m_out.end(), {0x21, 0xFE});
    putSubBlocks(m_out, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void CGifWriter::image(const CImage& image)
{
    if (image.delay >= 0) {
        m_out.insert(m_out.end(), {0x21, 0xF9, 4, 0});
        put16(m_out, image.delay);
        m_out.insert(m_out.end(), {0, 0});
    }
    m_out.push_back(0x2C);
    put16(m_out, image.left);
    put16(m_out, image.top);
    put16(m_out, image.width);
    put16(m_out, image.height);
    std::uint8_t flags = image.interlaced ? 0x40 : 0;
    int bits = 2;
    if (!image.localTable.empty()) {
        bits = tableBits(image.localTable.size());
        flags |= static_cast<std::uint8_t>(0x80 | (bits - 1));
    } else {
        bits = ((m_out[10] & 7) + 1);
    }
    m_out.push_back(flags);
    if (!image.localTable.empty()) {
        putTable(m_out, image.localTable);
    }
    const int minCodeSize = image.minCodeSize != 0 ? image.minCodeSize : std::max(2, bits);
    m_out.push_back(static_cast<std::uint8_t>(minCodeSize));
    if (!image.codeStream.empty() || image.pixels.empty()) {
        putSubBlocks(m_out, image.codeStream);
        return;
    }
    const auto ordered =
        image.interlaced ? interlace(image.pixels, image.width, image.height) : image.pixels;
    putSubBlocks(m_out, encodeLzw(ordered, minCodeSize, image.full));
}

void CGifWriter::raw(const std::vector<std::uint8_t>& bytes)
{
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> CGifWriter::finish() const
{
    std::vector<std::uint8_t> out = m_out;
    out.push_back(0x3B);
    return out;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace giftools
