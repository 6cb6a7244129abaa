#include <cstring>

#include <gtest/gtest.h>

#include "RecordingDc.h"
#include "indicator/CGifFrame.h"
#include "platform/DibPixels.h"

using indicator::CGifFrame;

namespace {

std::int32_t le32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return static_cast<std::int32_t>(v);
}
int le16(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

TEST(GifFrame, CreateWritesATopDownEightBitHeaderAndPadsRowsToFourBytes)
{
    struct CCase {
        int width, height, bits, stride;
    };
    for (const auto c :
         {CCase{5, 3, 1, 8}, CCase{8, 1, 8, 8}, CCase{13, 2, 4, 16}, CCase{1, 7, 2, 4}}) {
        CGifFrame frame;
        ASSERT_TRUE(frame.create(c.width, c.height, c.bits));
        EXPECT_EQ(frame.m_stride, c.stride) << c.width;
        EXPECT_EQ(frame.m_width, c.width);
        EXPECT_EQ(frame.m_height, c.height);
        EXPECT_EQ(frame.m_bitsPerPixel, c.bits);
        const std::uint8_t* h = frame.m_bitmapInfo.get();
        EXPECT_EQ(frame.m_colors, h + 40);
        EXPECT_EQ(le32(h + 0), 40);
        EXPECT_EQ(le32(h + 4), c.width);
        EXPECT_EQ(le32(h + 8), -c.height);
        EXPECT_EQ(le16(h + 12), 1);
        EXPECT_EQ(le16(h + 14), 8);
        EXPECT_EQ(le32(h + 16), 0);
        EXPECT_EQ(le32(h + 20), 0);
        EXPECT_EQ(le32(h + 24), 11811);
        EXPECT_EQ(le32(h + 28), 11811);
        // The whole 8-bit table is there and counted, so a painter never
        // reads past it whatever a pixel holds.
        EXPECT_EQ(le32(h + 32), 256);
        EXPECT_EQ(le32(h + 36), 0);
        for (int i = 0; i < 256 * 4; ++i) {
            ASSERT_EQ(frame.m_colors[i], 0) << i;
        }
        for (int i = 0; i < c.stride * c.height; ++i) {
            ASSERT_EQ(frame.m_pixels[static_cast<std::size_t>(i)], 0) << i;
        }
    }
}

TEST(GifFrame, CreateRefusesSizesAndDepthsItCannotHold)
{
    struct CCase {
        int width, height, bits;
    };
    for (const auto c : {CCase{0, 5, 8}, CCase{5, 0, 8}, CCase{-1, 5, 8}, CCase{65536, 1, 8},
                         CCase{4, 4, 0}, CCase{4, 4, 9}}) {
        CGifFrame frame;
        ASSERT_TRUE(frame.create(3, 3, 2));
        frame.m_delayMs = 70;
        EXPECT_FALSE(frame.create(c.width, c.height, c.bits)) << c.width << "x" << c.height;
        EXPECT_EQ(frame.m_pixels, nullptr);
        EXPECT_EQ(frame.m_bitmapInfo, nullptr);
        EXPECT_EQ(frame.m_delayMs, 0);
    }
}

TEST(GifFrame, DrawPaintsTheWholeFrameAtTheGivenPoint)
{
    CGifFrame frame;
    ASSERT_TRUE(frame.create(6, 4, 3));
    CRecordingDc dc;
    EXPECT_EQ(frame.draw(dc, 9, 2), 4);
    ASSERT_EQ(dc.m_calls.size(), 1u);
    const auto& call = dc.m_calls[0];
    EXPECT_EQ(call.x, 9);
    EXPECT_EQ(call.y, 2);
    EXPECT_EQ(call.width, 6);
    EXPECT_EQ(call.height, 4);
    EXPECT_EQ(call.pixels, frame.m_pixels.get());
    EXPECT_EQ(call.bitmapInfo, frame.m_bitmapInfo.get());

    CGifFrame empty;
    EXPECT_EQ(empty.draw(dc, 0, 0), 0);
    EXPECT_EQ(dc.m_calls.size(), 1u);
}

TEST(GifFrame, SetColorStoresBlueGreenRedReserved)
{
    CGifFrame frame;
    ASSERT_TRUE(frame.create(1, 1, 8));
    frame.setColor(255, 0x11, 0x22, 0x33);
    EXPECT_EQ(std::memcmp(frame.m_colors + 4 * 255, "\x33\x22\x11\x00", 4), 0);
}

}  // namespace

namespace {

// A bitmap of 2 x 2 pixels with a four-entry table, as other painters'
// headers may come: a colour count below the table, bottom row first.
TEST(DibToRgb, HonoursTheColourCountAndTheRowOrder)
{
    struct CCase {
        const char* what;
        std::int32_t height;
        std::int32_t coloursUsed;
        std::vector<std::uint8_t> rgb;
    };
    const CCase cases[] = {
        {"top down, whole table", -2, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"top down, two colours", -2, 2, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}},
        {"bottom up", 2, 4, {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> info(40 + 4 * 256, 0);
        info[0] = 40;
        info[4] = 2;
        std::memcpy(&info[8], &c.height, 4);  // little-endian host
        info[12] = 1;
        info[14] = 8;
        std::memcpy(&info[32], &c.coloursUsed, 4);
        for (int i = 0; i < 4; ++i) {  // entry i: red 3i+1, green 3i+2, blue 3i+3
            info[40 + 4 * i] = static_cast<std::uint8_t>(3 * i + 3);
            info[41 + 4 * i] = static_cast<std::uint8_t>(3 * i + 2);
            info[42 + 4 * i] = static_cast<std::uint8_t>(3 * i + 1);
        }
        const std::uint8_t pixels[8] = {0, 1, 0xAA, 0xAA, 2, 3, 0xAA, 0xAA};  // padded rows
        EXPECT_EQ(platform::dibToRgb(pixels, info.data()), c.rgb) << c.what;
    }
    std::vector<std::uint8_t> fourBit(40 + 64, 0);
    fourBit[0] = 40;
    fourBit[4] = 2;
    fourBit[8] = 0xFE;  // height -2
    fourBit[9] = fourBit[10] = fourBit[11] = 0xFF;
    fourBit[14] = 4;
    const std::uint8_t pixels[4] = {};
    EXPECT_TRUE(platform::dibToRgb(pixels, fourBit.data()).empty());
}

}  // namespace
