// The single-instance mutex and the recent-file list in the registry.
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

}  // namespace
