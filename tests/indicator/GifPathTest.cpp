#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "GifTestFiles.h"
#include "indicator/CGifFrameList.h"
#include "platform/Utf8Path.h"

namespace {

// The animations are found in the program's folder, which the user names:
// a GIF in a folder whose name is not ASCII is read by its UTF-8 path.
TEST(GifPath, FileInAFolderWithAccentsIsRead)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("Prüfstand");
    std::filesystem::create_directory(platform::pathFromUtf8(folder));
    giftools::CGifWriter gif(2, 2, greyTable(4));
    gif.image(imageOf(2, 2, {0, 1, 2, 3}, 5));
    gif.image(imageOf(2, 2, {3, 2, 1, 0}, 5));
    const std::vector<std::uint8_t> bytes = gif.finish();
    const std::string path = folder + "/connect-ü.gif";
    testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));

    indicator::CGifFrameList frames;
    EXPECT_EQ(frames.readGif(path.c_str()), 2);
}

}  // namespace
