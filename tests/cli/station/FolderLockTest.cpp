// The claim on a watched folder: one holder at a time, the folder known by
// its real path (also before it is there), let go with its holder, and
// seen by another user.
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/station/FolderLock.h"
#include "cli/station/PortWatcher.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

using cli::CFolderLock;
using cli::CFolderLockHeld;
namespace fs = std::filesystem;

namespace {

// What a second claim on `folder` is told; nothing when it gets it.
std::optional<std::string> refusal(const std::string& folder)
{
    try {
        CFolderLock lock(folder);
        return std::nullopt;
    } catch (const CFolderLockHeld& e) {
        EXPECT_EQ(e.holder(), ::getpid()) << e.what();
        return std::string(e.what());
    }
}

class FolderLock : public ::testing::Test {
protected:
    FolderLock()
    {
        fs::create_directories(m_watched);
        fs::create_symlink(m_watched, m_dir.file("link"));
    }
    testsupport::TempDir m_dir;
    std::string m_watched = fs::canonical(m_dir.path()).string() + "/by-id";
};

TEST_F(FolderLock, OneHolderAtATimeByTheFoldersRealPath)
{
    std::optional<std::string> refused;
    {
        CFolderLock held(m_watched);
        for (const std::string& same :
             {m_watched, m_dir.file("link"), m_dir.file("link/"), m_dir.file("by-id/../by-id")}) {
            refused = refusal(same);
            ASSERT_TRUE(refused) << same;
            EXPECT_NE(refused->find(m_watched + " is watched by another station (process " +
                                    std::to_string(::getpid())),
                      std::string::npos)
                << *refused;
        }
        EXPECT_FALSE(refusal(m_dir.path())) << "another folder is free";
        EXPECT_TRUE(fs::exists(held.lockFile()));
    }
    EXPECT_FALSE(refusal(m_dir.file("link"))) << "let go with its holder";
}

// /dev/serial/by-id is there only while an adapter is plugged in.
TEST_F(FolderLock, AFolderNotThereYetIsClaimedByItsName)
{
    CFolderLock held(m_dir.file("link/serial/by-id"));
    EXPECT_TRUE(refusal(m_watched + "/serial/by-id"));
    fs::create_directories(m_watched + "/serial/by-id");
    EXPECT_TRUE(refusal(m_watched + "/serial/by-id")) << "nor once it is made";
}

// The lock file is removed by the holder that ends; a newcomer that opened
// it just before takes a fresh one, so that two never both hold the folder.
TEST_F(FolderLock, TheLockFileGoesWithItsHolder)
{
    std::string lockFile;
    {
        CFolderLock held(m_watched);
        lockFile = held.lockFile();
        struct stat st {};
        ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    EXPECT_FALSE(fs::exists(lockFile));
    CFolderLock again(m_watched);
    EXPECT_EQ(again.lockFile(), lockFile);
    EXPECT_TRUE(refusal(m_watched));
}

// The watcher holds the claim while it watches: a second one is refused
// with the first's process named.
TEST_F(FolderLock, AWatcherHoldsItsFolder)
{
    auto watcher = cli::makePortWatcher(m_watched);
    try {
        auto second = cli::makePortWatcher(m_dir.file("link"));
        FAIL() << "a second watcher of the folder";
    } catch (const CFolderLockHeld& e) {
        EXPECT_EQ(e.holder(), ::getpid());
    }
    watcher.reset();
    EXPECT_TRUE(cli::makePortWatcher(m_dir.file("link")));
}

// A station of root's and one of an ordinary user's see each other's claim.
TEST_F(FolderLock, AnotherUserSeesTheClaim)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a task as nobody";
    }
    // The path as root resolves it: nobody may not look into the test's
    // private folders, and needs none to name the folder.
    ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
    CFolderLock held(m_watched);
    const std::string holder = std::to_string(::getpid());
    const testsupport::NobodyRun run = testsupport::runAsNobody([&]() -> std::string {
        if (::access(fs::path(held.lockFile()).parent_path().c_str(), W_OK) != 0) {
            return "skip: nobody keeps its locks elsewhere";
        }
        try {
            CFolderLock mine(m_watched);
            return "got it";
        } catch (const std::exception& e) {
            return e.what();
        }
    });
    if (!run.gaveUpRoot || run.text.rfind("skip", 0) == 0) {
        GTEST_SKIP() << run.text;
    }
    EXPECT_NE(run.text.find("is watched by another station (process " + holder), std::string::npos)
        << run.text;
}

}  // namespace
