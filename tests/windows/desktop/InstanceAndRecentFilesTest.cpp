// The single-instance mutex and the recent-file list in the registry.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/win32/CNamedMutex.h"
#include "platform/win32/CRecentFileList.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WinApi.h"

namespace {

using platform::win32::CNamedMutex;
using platform::win32::CRecentFileList;
using ::testing::ElementsAre;

// A mutex name and a registry key of this run's own.
std::string ownName(const std::string& what)
{
    return "Tarnel test " + what + " " + std::to_string(GetCurrentProcessId());
}

TEST(NamedMutex, SecondHolderSeesTheFirstUntilBothHaveGone)
{
    const std::string name = ownName("mutex");
    CNamedMutex::Result first = CNamedMutex::Result::Failed;
    auto held = CNamedMutex::create(name, first);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(first, CNamedMutex::Result::Acquired);

    CNamedMutex::Result second = CNamedMutex::Result::Failed;
    auto again = CNamedMutex::create(name, second);
    EXPECT_NE(again, nullptr) << "the second instance keeps its handle too";
    EXPECT_EQ(second, CNamedMutex::Result::AlreadyHeld);

    held.reset();
    again.reset();
    CNamedMutex::Result later = CNamedMutex::Result::Failed;
    auto next = CNamedMutex::create(name, later);
    EXPECT_EQ(later, CNamedMutex::Result::Acquired);
}

class RecentFileListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, platform::win32::widen("Software\\" + m_key).c_str());
    }
    const std::string m_key = ownName("settings");
};

TEST_F(RecentFileListTest, KeepsTheNewestFourOnceEachUnderTheFrameworksKey)
{
    {
        CRecentFileList list(m_key, "Tarnel", 4);
        EXPECT_EQ(list.keyPath(), "Software\\" + m_key + "\\Tarnel\\Recent File List");
        for (const char* path : {"C:\\fw\\a.mot", "C:\\fw\\b.moc", "C:\\fw\\c.mot", "C:\\fw\\d.mot",
                                 "C:\\fw\\e.mot", "c:\\FW\\C.MOT"}) {
            list.add(path);
        }
        // The name again in other letter case is the same file: it moves up.
        EXPECT_THAT(list.files(), ElementsAre("c:\\FW\\C.MOT", "C:\\fw\\e.mot", "C:\\fw\\d.mot",
                                              "C:\\fw\\b.moc"));
    }
    // Read back from the registry at the next start; accented names too.
    CRecentFileList reread(m_key, "Tarnel", 4);
    EXPECT_THAT(reread.files(),
                ElementsAre("c:\\FW\\C.MOT", "C:\\fw\\e.mot", "C:\\fw\\d.mot", "C:\\fw\\b.moc"));
    reread.add("C:\\Ablage\\Übung.mot");
    CRecentFileList third(m_key, "Tarnel", 4);
    EXPECT_EQ(third.files().front(), "C:\\Ablage\\Übung.mot");
    EXPECT_EQ(third.files().size(), 4u);
}

// One file named relatively, with "/" and in other letter case takes one
// entry, kept as its full path: it names the file from every folder.
TEST_F(RecentFileListTest, KeepsOneEntryAFileByItsFullPath)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + platform::win32::widen(ownName("folder"));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));

    const std::string full = platform::win32::narrow(folder) + "\\examples\\example.mot";
    std::string slashes = full;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    std::string otherCase = full;
    for (char& c : otherCase) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    otherCase[0] = static_cast<char>(otherCase[0] - 'A' + 'a');
    {
        CRecentFileList list(m_key, "Tarnel", 4);
        list.add("C:\\fw\\other.mot");
        for (const std::string& path : {std::string("examples\\example.mot"), slashes, otherCase}) {
            list.add(path);
        }
        EXPECT_THAT(list.files(), ElementsAre(otherCase, "C:\\fw\\other.mot"));
    }
    SetCurrentDirectoryW(before);
    RemoveDirectoryW(folder.c_str());
    // Read back elsewhere, the relative name came in whole.
    CRecentFileList reread(m_key, "Tarnel", 4);
    reread.add("examples\\example.mot");
    ASSERT_EQ(reread.files().size(), 3u);
    EXPECT_EQ(reread.files()[2], "C:\\fw\\other.mot");
    EXPECT_EQ(reread.files()[1], otherCase);
    EXPECT_EQ(reread.files()[0],
              platform::win32::narrow(std::wstring(before)) + "\\examples\\example.mot");
}

}  // namespace
