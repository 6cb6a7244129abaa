#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "GifTestFiles.h"

namespace {

std::vector<char> contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ResAnimations, BothDecodeIntoAtLeastSixFramesThatFitTheControl)
{
    for (const char* name : {"connect.gif", "disconnect.gif"}) {
        const std::string path = std::string(TARNEL_SOURCE_DIR) + "/res/" + name;
        CGifFrameList list;
        ASSERT_GE(list.readGif(path.c_str()), 6) << name;
        for (int i = 0; i < list.count(); ++i) {
            const CGifFrame& frame = list.frame(i);
            EXPECT_LE(frame.m_left + frame.m_width, 32) << name << " frame " << i;
            EXPECT_LE(frame.m_top + frame.m_height, 32) << name << " frame " << i;
            EXPECT_GE(frame.m_delayMs, 50) << name << " frame " << i;
            EXPECT_LE(frame.m_delayMs, 1000) << name << " frame " << i;
        }
    }
}

TEST(ResAnimations, TheCheckedInFilesAreWhatTheGeneratorWrites)
{
    CScratchDir dir;
    ASSERT_EQ(std::system((std::string(MAKE_ANIMATIONS) + " '" + dir.path().string() + "'").c_str()), 0);
    for (const char* name : {"connect.gif", "disconnect.gif"}) {
        EXPECT_EQ(contents(dir.file(name)), contents(std::string(TARNEL_SOURCE_DIR) + "/res/" + name))
            << name << " is stale: run res/tools/make-animations.sh";
    }
}

}  // namespace
