#include <cerrno>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GifTestFiles.h"
#include "platform/DibPixels.h"

using indicator::CGifFrame;
using indicator::CGifFrameList;

namespace {

using giftools::CGifWriter;
using Bytes = std::vector<std::uint8_t>;

Bytes pixelsOf(const CGifFrame& frame)
{
    Bytes out;
    for (int y = 0; y < frame.m_height; ++y) {
        const auto* row = frame.m_pixels.get() + y * frame.m_stride;
        out.insert(out.end(), row, row + frame.m_width);
    }
    return out;
}

Bytes colorOf(const CGifFrame& frame, int i)
{
    return Bytes(frame.m_colors + 4 * i, frame.m_colors + 4 * i + 4);
}

Bytes threeFrames()
{
    CGifWriter gif(4, 2, greyTable(4));
    gif.image(imageOf(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 5));
    gif.image(imageOf(4, 2, {1, 1, 1, 1, 2, 2, 2, 2}, 7));
    gif.image(imageOf(4, 2, {3, 3, 3, 3, 0, 0, 0, 0}));
    return gif.finish();
}

TEST(GifRead, AcceptsAnyFileThatStartsWithGI)
{
    const Bytes good = threeFrames();
    for (const char* signature : {"GIF87a", "GIF89a", "GIxyz!"}) {
        Bytes file = good;
        std::memcpy(file.data(), signature, 6);
        CGifFrameList list;
        EXPECT_EQ(readBytes(list, file), 3) << signature;
    }
    for (const char* signature : {"GXF89a", "gif89a", "\x89PNG\r\n"}) {
        Bytes file = good;
        std::memcpy(file.data(), signature, 6);
        CGifFrameList list;
        EXPECT_EQ(readBytes(list, file), 0) << signature;
        EXPECT_EQ(list.count(), 0);
    }
}

TEST(GifRead, ReturnsZeroForAMissingOrForeignFileEvenWithFramesHeld)
{
    testsupport::TempDir dir;
    giftools::writeFile(dir.file("good.gif"), threeFrames());
    giftools::writeFile(dir.file("foreign.gif"), {'B', 'M', 0, 0, 0, 0});
    CGifFrameList list;
    EXPECT_EQ(list.readGif(dir.file("good.gif").c_str()), 3);
    EXPECT_EQ(list.readGif(dir.file("missing.gif").c_str()), 0);
    EXPECT_EQ(list.readGif(dir.file("foreign.gif").c_str()), 0);
    EXPECT_EQ(list.readGif(dir.path().c_str()), 0);  // a directory
    EXPECT_EQ(list.count(), 3);
    // A GIF too short for its screen descriptor, or without images, adds
    // nothing but still reports the frames held.
    giftools::writeFile(dir.file("short.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    EXPECT_EQ(list.readGif(dir.file("short.gif").c_str()), 3);
    giftools::writeFile(dir.file("empty.gif"), CGifWriter(4, 4, greyTable(2)).finish());
    EXPECT_EQ(list.readGif(dir.file("empty.gif").c_str()), 3);
}

// Larger than 2 GiB - 1 byte, the limit of firmware files too: refused
// before anything is read. The file is sparse, so it costs no disk space.
TEST(GifRead, AFileLargerThanTheLimitIsNotRead)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("huge.gif");
    giftools::writeFile(path, threeFrames());
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 31), 0) << std::strerror(errno);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    if (static_cast<std::int64_t>(info.st_blocks) * 512 > (std::int64_t{1} << 24)) {
        GTEST_SKIP() << "no sparse files here";
    }
    CGifFrameList list;
    EXPECT_EQ(list.readGif(path.c_str()), 0);
    EXPECT_EQ(list.count(), 0);
    // The same frames in a file of ordinary size.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(threeFrames().size())), 0);
    EXPECT_EQ(list.readGif(path.c_str()), 3);
}

TEST(GifRead, ReadsFramesWithPlaceDelayTableAndPixels)
{
    CGifWriter gif(20, 10, greyTable(4));
    gif.image(imageOf(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 7));
    auto local = imageOf(3, 1, {0, 1, 1});
    local.left = 9;
    local.top = 4;
    local.localTable = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}};
    gif.image(local);
    CGifFrameList list;
    ASSERT_EQ(readBytes(list, gif.finish()), 2);

    const CGifFrame& first = list.frame(0);
    EXPECT_EQ(first.m_delayMs, 70);
    EXPECT_EQ(first.m_bitsPerPixel, 2);
    EXPECT_EQ(first.m_left, 0);
    EXPECT_EQ(pixelsOf(first), (Bytes{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(colorOf(first, 1), (Bytes{85, 85, 85, 0}));

    const CGifFrame& second = list.frame(1);
    EXPECT_EQ(second.m_delayMs, 0);  // no graphic control block of its own
    EXPECT_EQ(second.m_bitsPerPixel, 1);
    EXPECT_EQ(second.m_left, 9);
    EXPECT_EQ(second.m_top, 4);
    EXPECT_EQ(colorOf(second, 0), (Bytes{0x30, 0x20, 0x10, 0}));
    EXPECT_EQ(colorOf(second, 1), (Bytes{0x60, 0x50, 0x40, 0}));
    EXPECT_EQ(colorOf(second, 2), (Bytes{0, 0, 0, 0}));  // past the file's table
}

TEST(GifRead, WithoutAGlobalTableFramesGetAGreyRamp)
{
    for (const int bits : {1, 3}) {
        CGifWriter gif(2, 1, {}, false, bits);
        gif.image(imageOf(2, 1, {0, 1}));
        CGifFrameList list;
        ASSERT_EQ(readBytes(list, gif.finish()), 1);
        const CGifFrame& frame = list.frame(0);
        EXPECT_EQ(frame.m_bitsPerPixel, bits);
        for (int i = 0; i < (1 << bits); ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            EXPECT_EQ(colorOf(frame, i), (Bytes{v, v, v, 0})) << i;
        }
    }
}

TEST(GifRead, TheLastGraphicControlBlockBeforeAnImageGivesItsDelay)
{
    CGifWriter gif(2, 1, greyTable(2));
    gif.raw({0x21, 0xF9, 4, 0, 3, 0, 0, 0});
    gif.raw({0x21, 0xF9, 4, 0, 0x2C, 0x01, 0, 0});  // 300 hundredths
    gif.image(imageOf(2, 1, {0, 1}));
    gif.image(imageOf(2, 1, {1, 0}));  // the delay does not carry over
    CGifFrameList list;
    ASSERT_EQ(readBytes(list, gif.finish()), 2);
    EXPECT_EQ(list.frame(0).m_delayMs, 3000);
    EXPECT_EQ(list.frame(1).m_delayMs, 0);
}

TEST(GifRead, CommentsLoopCountsAndPaddingChangeNothing)
{
    CGifWriter plain(4, 2, greyTable(4));
    CGifWriter dressed(4, 2, greyTable(4));
    dressed.loopForever();
    dressed.comment(std::string(600, 'c'));  // more than one sub-block
    for (int i = 0; i < 3; ++i) {
        const auto image = imageOf(4, 2, Bytes(8, static_cast<std::uint8_t>(i)), 10 * i);
        plain.image(image);
        dressed.image(image);
        dressed.raw({0x00, 0x00});  // padding between blocks
        dressed.comment("between frames");
        dressed.raw({0x21, 0x01, 3, 'a', 'b', 'c', 0});  // plain text block
    }
    CGifFrameList a, b;
    ASSERT_EQ(readBytes(a, plain.finish()), 3);
    ASSERT_EQ(readBytes(b, dressed.finish()), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pixelsOf(a.frame(i)), pixelsOf(b.frame(i)));
        EXPECT_EQ(a.frame(i).m_delayMs, b.frame(i).m_delayMs);
    }
}

TEST(GifRead, ReadingTwiceAppendsTheFramesAgainInFileOrder)
{
    testsupport::TempDir dir;
    giftools::writeFile(dir.file("a.gif"), threeFrames());
    CGifFrameList list;
    EXPECT_EQ(list.readGif(dir.file("a.gif").c_str()), 3);
    EXPECT_EQ(list.readGif(dir.file("a.gif").c_str()), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pixelsOf(list.frame(i)), pixelsOf(list.frame(i + 3)));
        EXPECT_EQ(list.frame(i).m_delayMs, list.frame(i + 3).m_delayMs);
    }
    EXPECT_EQ(list.frame(0).m_delayMs, 50);
    EXPECT_EQ(list.frame(1).m_delayMs, 70);
}

TEST(GifRead, ABadFrameIsDroppedAndTheOthersKept)
{
    struct CCase {
        const char* what;
        giftools::CImage bad;
    };
    giftools::CImage aboveNextFree = imageOf(4, 2, {});
    aboveNextFree.codeStream = {0x3C, 0x00};  // clear 4, then code 7 with next free 6
    giftools::CImage zeroSize = imageOf(0, 2, {});
    zeroSize.codeStream = giftools::encodeLzw({1, 1}, 2);
    giftools::CImage noData = imageOf(4, 2, {});
    giftools::CImage tooBigForItsData = imageOf(0xFFFF, 0xFFFF, {});
    tooBigForItsData.codeStream = giftools::encodeLzw({1, 2, 3}, 2);
    giftools::CImage badCodeSize = imageOf(2, 1, {});
    badCodeSize.minCodeSize = 12;
    badCodeSize.codeStream = {0, 0, 0, 0};

    for (const auto& c :
         {CCase{"code above the next free code", aboveNextFree}, CCase{"zero width", zeroSize},
          CCase{"no data", noData}, CCase{"more pixels than its stream can make", tooBigForItsData},
          CCase{"code size 12", badCodeSize}}) {
        CGifWriter gif(4, 2, greyTable(4));
        gif.image(imageOf(4, 2, Bytes(8, 1), 1));
        gif.image(c.bad);
        gif.image(imageOf(4, 2, Bytes(8, 2), 2));
        CGifFrameList list;
        ASSERT_EQ(readBytes(list, gif.finish()), 2) << c.what;
        EXPECT_EQ(list.frame(0).m_delayMs, 10) << c.what;
        EXPECT_EQ(list.frame(1).m_delayMs, 20) << c.what;
        EXPECT_EQ(pixelsOf(list.frame(1)), Bytes(8, 2)) << c.what;
    }
}

// A file cut anywhere keeps exactly the frames whose data ended before the
// cut; nothing is read past the end (the copy has the exact size, so a
// sanitizer build sees any overrun).
TEST(GifRead, ATruncatedFileKeepsTheFramesCompletedBeforeTheCut)
{
    CGifWriter gif(30, 20, greyTable(16));
    gif.comment("first");
    std::vector<std::size_t> frameEnds;
    for (int i = 0; i < 3; ++i) {
        Bytes pixels(600);
        for (std::size_t p = 0; p < pixels.size(); ++p) {
            pixels[p] = static_cast<std::uint8_t>((p * (i + 3) / 7) % 16);
        }
        auto image = imageOf(30, 20, pixels, 4);
        image.interlaced = i == 1;
        if (i == 2) {
            image.localTable = greyTable(8);
            for (auto& p : image.pixels) {
                p &= 7;
            }
        }
        gif.image(image);
        frameEnds.push_back(gif.finish().size() - 1);
    }
    const Bytes whole = gif.finish();
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        CGifFrameList list;
        const int expected = static_cast<int>(std::count_if(frameEnds.begin(), frameEnds.end(),
                                                            [&](auto end) { return end <= cut; }));
        ASSERT_EQ(readBytes(list, part), expected) << "cut at " << cut;
    }
}

TEST(GifRead, PixelValuesBeyondTheFramesTableStayInsideThePaintedTable)
{
    CGifWriter gif(3, 1, greyTable(2));
    auto image = imageOf(3, 1, {0, 200, 255});
    image.minCodeSize = 8;  // a stream that may carry any byte
    gif.image(image);
    CGifFrameList list;
    ASSERT_EQ(readBytes(list, gif.finish()), 1);
    const CGifFrame& frame = list.frame(0);
    EXPECT_EQ(frame.m_bitsPerPixel, 1);
    EXPECT_EQ(pixelsOf(frame), (Bytes{0, 200, 255}));
    // What a painter looks up for those pixels: black entries of the table.
    EXPECT_EQ(colorOf(frame, 200), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(colorOf(frame, 255), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(platform::dibToRgb(frame.m_pixels.get(), frame.m_bitmapInfo.get()),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(GifRead, FramesPaintAsTheirColoursTopRowFirst)
{
    CGifWriter gif(5, 2, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}});
    gif.image(imageOf(5, 2, {0, 1, 2, 3, 0, 3, 3, 2, 1, 1}));
    CGifFrameList list;
    ASSERT_EQ(readBytes(list, gif.finish()), 1);
    const CGifFrame& frame = list.frame(0);
    EXPECT_EQ(platform::dibToRgb(frame.m_pixels.get(), frame.m_bitmapInfo.get()),
              (Bytes{10, 20, 30, 40, 50, 60, 70, 80, 90, 1,  2,  3,  10, 20, 30,  // row 0
                     1,  2,  3,  1,  2,  3,  70, 80, 90, 40, 50, 60, 40, 50, 60}));
}

}  // namespace
