#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "GifWriter.h"
#include "indicator/GifLzw.h"

using indicator::decodeLzw;

namespace {

using giftools::FullTable;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kUntouched = 0xEE;

Bytes noise(std::size_t count, int values, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out(count);
    for (auto& p : out) {
        p = static_cast<std::uint8_t>(random() % static_cast<unsigned>(values));
    }
    return out;
}

// Decodes into a one-row frame of `width` pixels inside a larger block, so
// writes past the frame show up.
struct CDecoded {
    std::int64_t bits = 0;
    Bytes block;
};
CDecoded decodeRow(const Bytes& data, int minCodeSize, int width, std::size_t slack = 16)
{
    CDecoded out;
    out.block.assign(static_cast<std::size_t>(width) + slack, kUntouched);
    out.bits =
        decodeLzw(data.data(), data.size(), out.block.data(), minCodeSize, width, width, 1, false);
    return out;
}

TEST(GifLzw, DecodesTheFourByteStreamOfTenAlternatingPixels)
{
    // clear 0 1 6 | 8 7 1 end: 3-bit codes, then 4-bit codes from 8 on;
    // the frame is full before the end code, which is not read.
    const auto out = decodeRow({0x44, 0x8C, 0x17, 0x05}, 2, 10);
    EXPECT_EQ(out.bits, 4 * 3 + 3 * 4);
    EXPECT_EQ(Bytes(out.block.begin(), out.block.begin() + 10),
              (Bytes{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(out.block[10], kUntouched);
}

struct CRoundTrip {
    const char* name;
    int minCodeSize;
    FullTable full;
};

void PrintTo(const CRoundTrip& c, std::ostream* out)
{
    *out << c.name;
}

class GifLzwRoundTrip : public testing::TestWithParam<CRoundTrip> {};

// Enough noise to fill the 4096-entry table many times over, in each way an
// encoder may handle a full table.
TEST_P(GifLzwRoundTrip, DecodesWhatTheEncoderWrote)
{
    const auto& c = GetParam();
    const int width = 331;
    const int height = 307;
    const Bytes pixels = noise(std::size_t(width) * height, 1 << c.minCodeSize, 42);
    const Bytes stream = giftools::encodeLzw(pixels, c.minCodeSize, c.full);

    const int stride = 332;
    Bytes block(std::size_t(stride) * height, kUntouched);
    ASSERT_GT(decodeLzw(stream.data(), stream.size(), block.data(), c.minCodeSize, stride, width,
                        height, false),
              0);
    for (int y = 0; y < height; ++y) {
        ASSERT_TRUE(std::equal(pixels.begin() + y * width, pixels.begin() + (y + 1) * width,
                               block.begin() + y * stride))
            << "row " << y;
        ASSERT_EQ(block[std::size_t(y) * stride + width], kUntouched) << "padding of row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TableModes, GifLzwRoundTrip,
    testing::Values(CRoundTrip{"ClearBefore4095_2bit", 2, FullTable::ClearBefore4095},
                    CRoundTrip{"ClearBefore4095_8bit", 8, FullTable::ClearBefore4095},
                    CRoundTrip{"ClearAfter4095_3bit", 3, FullTable::ClearAfter4095},
                    CRoundTrip{"ClearAfter4095_8bit", 8, FullTable::ClearAfter4095},
                    CRoundTrip{"KeepGoing_2bit", 2, FullTable::KeepGoing},
                    CRoundTrip{"KeepGoing_5bit", 5, FullTable::KeepGoing},
                    CRoundTrip{"KeepGoing_8bit", 8, FullTable::KeepGoing}),
    [](const auto& info) { return std::string(info.param.name); });

Bytes packed(std::initializer_list<std::pair<unsigned, int>> codes)
{
    giftools::CBitWriter out;
    for (const auto& [code, width] : codes) {
        out.put(code, width);
    }
    return out.bytes();
}

TEST(GifLzw, RejectsCorruptStreamsAndBadArguments)
{
    struct CCase {
        const char* what;
        Bytes data;
        int minCodeSize;
        int width;
    };
    // minimum code size 2: clear 4, end 5, first free code 6
    const CCase cases[] = {
        {"no data", {}, 2, 4},
        {"less than one code", {0x00}, 8, 4},  // codes of 9 bits
        {"code above the next free code", packed({{4, 3}, {0, 3}, {7, 3}, {5, 3}}), 2, 4},
        {"next free code without a previous code", packed({{4, 3}, {6, 3}, {5, 3}}), 2, 4},
        {"next free code right after a clear", packed({{4, 3}, {1, 3}, {4, 3}, {6, 3}}), 2, 4},
        {"minimum code size 0", packed({{1, 1}, {0, 1}}), 0, 4},
        {"minimum code size 12", Bytes(8, 0), 12, 4},
        {"zero width", packed({{4, 3}, {0, 3}, {5, 3}}), 2, 0},
    };
    for (const auto& c : cases) {
        Bytes block(16, kUntouched);
        EXPECT_EQ(decodeLzw(c.data.data(), c.data.size(), block.data(), c.minCodeSize, 4, c.width,
                            1, false),
                  0)
            << c.what;
    }
}

TEST(GifLzw, IgnoresPixelsBeyondTheFrame)
{
    const Bytes pixels = noise(40, 4, 7);
    const auto out = decodeRow(giftools::encodeLzw(pixels, 2), 2, 10);
    EXPECT_GT(out.bits, 0);
    EXPECT_EQ(Bytes(out.block.begin(), out.block.begin() + 10),
              Bytes(pixels.begin(), pixels.begin() + 10));
    EXPECT_EQ(Bytes(out.block.begin() + 10, out.block.end()), Bytes(16, kUntouched));
}

// A stream cut short (no end code, not enough pixels) ends where the data
// does: every pixel written is the right one, the rest stay untouched.
TEST(GifLzw, EndOfDataEndsTheImageWithoutReadingFurther)
{
    const Bytes pixels = noise(5000, 4, 9);
    const Bytes stream = giftools::encodeLzw(pixels, 2);
    for (const std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{50},
                                  stream.size() / 2, stream.size() - 3}) {
        // An exact-size copy, so a read past its end is a sanitizer error.
        const Bytes part(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto out = decodeRow(part, 2, 5000);
        ASSERT_GT(out.bits, 0) << cut;
        EXPECT_LE(out.bits, static_cast<std::int64_t>(cut * 8));
        const auto written = std::find(out.block.begin(), out.block.end(), kUntouched);
        EXPECT_TRUE(std::equal(out.block.begin(), written, pixels.begin())) << cut;
        EXPECT_TRUE(std::all_of(written, out.block.end(), [](auto p) { return p == kUntouched; }));
        EXPECT_LT(written - out.block.begin(), 5000) << cut;
    }
}

TEST(GifLzw, EndCodeBeforeTheFrameIsFullLeavesTheRestUntouched)
{
    const auto out = decodeRow(packed({{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 2, 6);
    EXPECT_EQ(out.bits, 12);
    EXPECT_EQ(Bytes(out.block.begin(), out.block.begin() + 4),
              (Bytes{1, 2, kUntouched, kUntouched}));
}

// Interlaced rows arrive in the order of the four passes: rows 0, 8, 16...,
// then 4, 12..., then 2, 6..., then 1, 3, 5...
TEST(GifLzw, PlacesInterlacedRowsInPassOrder)
{
    const std::vector<std::vector<int>> fileOrderOfRows = {
        {0},
        {0, 1},
        {0, 2, 1},
        {0, 4, 2, 1, 3},
        {0, 4, 2, 6, 1, 3, 5, 7},
        {0, 8, 4, 2, 6, 1, 3, 5, 7},
        {0, 8, 16, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15},
    };
    const int width = 3;
    for (const auto& order : fileOrderOfRows) {
        const int height = static_cast<int>(order.size());
        Bytes stream;  // row i of the file is all value i
        for (int i = 0; i < height; ++i) {
            stream.insert(stream.end(), width, static_cast<std::uint8_t>(i));
        }
        const Bytes data = giftools::encodeLzw(stream, 8);
        const int stride = 4;
        Bytes block(std::size_t(stride) * height, kUntouched);
        ASSERT_GT(decodeLzw(data.data(), data.size(), block.data(), 8, stride, width, height, true),
                  0);
        for (int i = 0; i < height; ++i) {
            const int y = order[static_cast<std::size_t>(i)];
            EXPECT_EQ(block[std::size_t(y) * stride], i) << "height " << height << " row " << y;
            EXPECT_EQ(block[std::size_t(y) * stride + 2], i) << "height " << height << " row " << y;
            EXPECT_EQ(block[std::size_t(y) * stride + 3], kUntouched);
        }
    }
}

}  // namespace
