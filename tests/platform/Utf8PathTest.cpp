#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ProgramFile.h"
#include "platform/Utf8Path.h"
#include "tests/support/Files.h"

namespace {

using platform::openFile;
using platform::pathFromUtf8;
using platform::utf8FromPath;

// Folder and file names as users give them: accents, a letter outside every
// Western code page, and one outside the Basic Multilingual Plane.
constexpr const char* kFolder = "Prüfstand";
constexpr const char* kFile = "Ωmega-\xF0\x9F\x94\xA7.mot";

TEST(Utf8Path, NamesTravelBothWaysUnchanged)
{
    const std::string name = std::string(kFolder) + "/" + kFile;
    const std::filesystem::path path = pathFromUtf8(name);
    EXPECT_TRUE(path.filename().u8string() == u8"Ωmega-\U0001F527.mot");
    EXPECT_TRUE(path.parent_path().u8string() == u8"Prüfstand");
    EXPECT_EQ(utf8FromPath(path), name);
}

TEST(Utf8Path, OpenFileFindsAndMakesFilesByTheirUtf8Name)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file(kFolder);
    std::filesystem::create_directory(pathFromUtf8(folder));
    const std::string file = folder + "/" + kFile;

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(openFile(file, "wb"), std::fclose);
    ASSERT_NE(out, nullptr);
    ASSERT_GE(std::fputs("S0", out.get()), 0);
    out.reset();

    // One folder, one file, by the names given.
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(pathFromUtf8(dir.path()))) {
        names.push_back(utf8FromPath(entry.path().lexically_relative(pathFromUtf8(dir.path()))));
    }
    std::sort(names.begin(), names.end());
    const std::string inFolder = utf8FromPath(pathFromUtf8(kFolder) / pathFromUtf8(kFile));
    EXPECT_EQ(names, (std::vector<std::string>{kFolder, inFolder}));

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(openFile(file, "rb"), std::fclose);
    ASSERT_NE(in, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, in.get()), 2u);
    EXPECT_STREQ(text, "S0");
    EXPECT_EQ(openFile(folder + "/missing.mot", "rb"), nullptr);
}

TEST(ProgramFile, IsThisTestProgram)
{
    const std::string program = platform::programFile();
    ASSERT_FALSE(program.empty());
    const std::filesystem::path path = pathFromUtf8(program);
    EXPECT_TRUE(path.is_absolute()) << program;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << program;
    EXPECT_EQ(utf8FromPath(path.stem()), "platform_tests");
}

}  // namespace
