#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small GIF encoder of our own for the decoder's tests: it writes their
// hand-made streams, also those that common encoders never do (a full table
// that goes on without a clear code, codes packed by hand, a code size or a
// screen without a table that giflib would not write). The animations in
// res/ are written by giflib (tools/GifAnimation).
namespace giftools {

struct CRgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// When the LZW encoder's table fills.
enum class FullTable {
    ClearBefore4095,  // send a clear code instead of defining entry 4095
    ClearAfter4095,   // define entry 4095, then send a clear code
    KeepGoing,        // define entry 4095, then go on without new entries
};

// Packs codes of the given widths, least significant bit first.
class CBitWriter {
public:
    void put(unsigned code, int width);
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_pending = 0;
    int m_pendingBits = 0;
};

// LZW code stream (unblocked) of pixel indices, each below 2^minCodeSize.
std::vector<std::uint8_t> encodeLzw(const std::vector<std::uint8_t>& pixels, int minCodeSize,
                                    FullTable full = FullTable::ClearBefore4095);

struct CImage {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = -1;  // hundredths of a second; -1 writes no graphic control block
    bool interlaced = false;
    std::vector<CRgb> localTable;      // empty: the global table; else 2^n entries
    int minCodeSize = 0;               // 0: from the table size (at least 2)
    std::vector<std::uint8_t> pixels;  // width x height indices, top row first
    FullTable full = FullTable::ClearBefore4095;
    // When set, or when there are no pixels, written instead of encoding pixels.
    std::vector<std::uint8_t> codeStream;
};

class CGifWriter {
public:
    // An empty global table writes none (the flags then give 2^globalBits).
    CGifWriter(int width, int height, std::vector<CRgb> globalTable, bool gif87 = false,
               int globalBits = 1);
    void loopForever();  // the application block that browsers read as a loop count
    void comment(const std::string& text);
    void image(const CImage& image);
    void raw(const std::vector<std::uint8_t>& bytes);
    // The file so far with its trailer.
    std::vector<std::uint8_t> finish() const;

private:
    std::vector<std::uint8_t> m_out;
};

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace giftools
