#include <gtest/gtest.h>

#include "GifTestFiles.h"
#include "tests/support/Process.h"

using indicator::CGifFrame;
using indicator::CGifFrameList;

namespace {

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
    testsupport::TempDir dir;
    const testsupport::ProgramRun generator =
        testsupport::runProgram({MAKE_ANIMATIONS, dir.path()});
    ASSERT_EQ(generator.exitCode, 0) << generator.err;
    for (const char* name : {"connect.gif", "disconnect.gif"}) {
        EXPECT_EQ(testsupport::readFile(dir.file(name)),
                  testsupport::readFile(std::string(TARNEL_SOURCE_DIR) + "/res/" + name))
            << name << " is stale: run tools/make-animations.sh";
    }
}

}  // namespace
