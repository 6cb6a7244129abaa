#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "GifTestFiles.h"
#include "tests/support/Process.h"

using indicator::CGifFrame;
using indicator::CGifFrameList;

// Our decoder against giflib on files from ImageMagick, gifsicle and our own
// encoder: every frame's place, size, delay, colour table and pixels must be
// what giflib reads.
namespace {

struct COracleFrame {
    int left = 0, top = 0, width = 0, height = 0, delayMs = 0, bits = 0;
    std::string colors;  // RRGGBB per entry, hex
    std::string pixels;  // one hex pair per pixel
};

std::vector<COracleFrame> giflibFrames(const std::string& path)
{
    const testsupport::ProgramRun dump = testsupport::runProgram({GIFLIB_DUMP, path});
    std::istringstream in(dump.out);
    EXPECT_EQ(dump.exitCode, 0) << "giflib cannot read " << path;
    std::string word;
    int count = 0;
    in >> word >> count;
    std::vector<COracleFrame> frames(static_cast<std::size_t>(count));
    for (auto& f : frames) {
        in >> word >> f.left >> f.top >> f.width >> f.height >> f.delayMs >> f.bits;
        in >> word >> f.colors >> word >> f.pixels;
    }
    return frames;
}

std::string hexColors(const CGifFrame& frame)
{
    std::string out;
    char hex[8];
    for (int i = 0; i < (1 << frame.m_bitsPerPixel); ++i) {
        const std::uint8_t* bgr = frame.m_colors + 4 * i;
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", bgr[2], bgr[1], bgr[0]);
        out += hex;
    }
    return out;
}

std::string hexPixels(const CGifFrame& frame)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::size_t(2) * frame.m_width * frame.m_height);
    for (int y = 0; y < frame.m_height; ++y) {
        for (int x = 0; x < frame.m_width; ++x) {
            const std::uint8_t p = frame.m_pixels[std::size_t(y) * frame.m_stride + x];
            out += digits[p >> 4];
            out += digits[p & 15];
        }
    }
    return out;
}

void expectSameAsGiflib(const std::string& path)
{
    const auto expected = giflibFrames(path);
    CGifFrameList list;
    ASSERT_EQ(list.readGif(path.c_str()), static_cast<int>(expected.size())) << path;
    ASSERT_FALSE(expected.empty()) << path;
    for (int i = 0; i < list.count(); ++i) {
        const CGifFrame& ours = list.frame(i);
        const COracleFrame& theirs = expected[static_cast<std::size_t>(i)];
        SCOPED_TRACE(path + " frame " + std::to_string(i));
        EXPECT_EQ(ours.m_left, theirs.left);
        EXPECT_EQ(ours.m_top, theirs.top);
        EXPECT_EQ(ours.m_width, theirs.width);
        EXPECT_EQ(ours.m_height, theirs.height);
        EXPECT_EQ(ours.m_delayMs, theirs.delayMs);
        EXPECT_EQ(ours.m_bitsPerPixel, theirs.bits);
        EXPECT_EQ(hexColors(ours), theirs.colors);
        // Compared whole: a mismatch prints both, which is long but exact.
        EXPECT_TRUE(hexPixels(ours) == theirs.pixels) << "pixels differ";
    }
}

class GifConformance : public testing::TestWithParam<const char*> {};

TEST_P(GifConformance, DecodesLikeGiflib)
{
    expectSameAsGiflib(std::string(GIF_FIXTURES) + "/" + GetParam() + ".gif");
}

// The files of tests/indicator/make-fixtures.sh.
INSTANTIATE_TEST_SUITE_P(EncodedByImageMagickAndGifsicle, GifConformance,
                         testing::Values("one-frame", "delays", "interlaced-h1", "interlaced-h2",
                                         "interlaced-h3", "interlaced-h5", "interlaced-h8",
                                         "interlaced-h13", "interlaced-h40", "interlaced-gifsicle",
                                         "local-tables", "two-colors", "colors-256", "gif87a",
                                         "comment-loop", "gifsicle-loop", "offset-frames",
                                         "gifsicle-optimised", "noise-large",
                                         "noise-large-interlaced"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A full table that goes on without a clear code (entry 4095 defined, then
// only 12-bit codes of the frozen table), and one that clears just after
// defining 4095: valid streams that giflib reads.
TEST(GifConformanceOwnEncoder, FullTablesWithAndWithoutAClearDecodeLikeGiflib)
{
    testsupport::TempDir dir;
    std::mt19937 random(5);
    for (const auto full : {giftools::FullTable::KeepGoing, giftools::FullTable::ClearAfter4095}) {
        giftools::CGifWriter gif(200, 150, greyTable(256));
        for (int frame = 0; frame < 2; ++frame) {
            std::vector<std::uint8_t> pixels(200 * 150);
            for (auto& p : pixels) {
                // Mostly a few values, so strings grow long, with noise in
                // between that fills the table.
                p = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 256 : random() % 3);
            }
            auto image = imageOf(200, 150, pixels, 3);
            image.full = full;
            image.interlaced = frame == 1;
            gif.image(image);
        }
        const std::string path =
            dir.file(full == giftools::FullTable::KeepGoing ? "keep.gif" : "clear.gif");
        ASSERT_TRUE(giftools::writeFile(path, gif.finish()));
        expectSameAsGiflib(path);
    }
}

}  // namespace
