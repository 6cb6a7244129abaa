#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gui/CInstanceLock.h"
#include "tests/support/FirmwareText.h"

namespace {

using platform::gui::CInstanceLock;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            m_saved = old;
        }
        ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
        ::chmod(m_dir.path().c_str(), 0700);
    }
    void TearDown() override
    {
        if (m_saved) {
            ::setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        ::unsetenv("TMPDIR");
    }
    testsupport::TempDir m_dir;
    std::optional<std::string> m_saved;
};

TEST_F(InstanceLockTest, SecondHolderSeesTheLockUntilTheFirstLetsGo)
{
    CInstanceLock::Result first, second, third;
    auto a = CInstanceLock::create("tarnel.exe", first);
    ASSERT_TRUE(a);
    EXPECT_EQ(first, CInstanceLock::Result::Acquired);
    EXPECT_EQ(a->path(), m_dir.path() + "/tarnel.exe.lock");
    auto b = CInstanceLock::create("tarnel.exe", second);
    EXPECT_EQ(second, CInstanceLock::Result::AlreadyHeld);
    EXPECT_TRUE(b) << "the handle is kept whatever the outcome";
    EXPECT_FALSE(b->owned());
    a.reset();
    b.reset();
    auto c = CInstanceLock::create("tarnel.exe", third);
    EXPECT_EQ(third, CInstanceLock::Result::Acquired);
}

// A process that dies keeps no lock: the system drops it with the process.
TEST_F(InstanceLockTest, LockEndsWithItsProcess)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        CInstanceLock::Result r;
        auto lock = CInstanceLock::create("tarnel.exe", r);
        char c = lock && r == CInstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause();  // holding the lock until killed
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    CInstanceLock::Result whileAlive, afterDeath;
    auto held = CInstanceLock::create("tarnel.exe", whileAlive);
    EXPECT_EQ(whileAlive, CInstanceLock::Result::AlreadyHeld);
    held.reset();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    auto lock = CInstanceLock::create("tarnel.exe", afterDeath);
    EXPECT_EQ(afterDeath, CInstanceLock::Result::Acquired);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceLockTest, WithoutRuntimeDirectoryAPrivateDirectoryIsMade)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    CInstanceLock::Result r;
    auto lock = CInstanceLock::create("tarnel.exe", r);
    ASSERT_TRUE(lock);
    const std::string dir = m_dir.path() + "/tarnel-" + std::to_string(::geteuid());
    EXPECT_EQ(lock->path(), dir + "/tarnel.exe.lock");
    struct stat st {};
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A directory that others may write, or a link planted in its place, is
// never used: the lock fails instead (message 107).
TEST_F(InstanceLockTest, SharedOrPlantedDirectoriesAreRefused)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    const std::string dir = m_dir.path() + "/tarnel-" + std::to_string(::geteuid());
    CInstanceLock::Result r;

    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    ::chmod(dir.c_str(), 0777);
    EXPECT_FALSE(CInstanceLock::create("tarnel.exe", r));
    EXPECT_EQ(r, CInstanceLock::Result::Failed);
    ::rmdir(dir.c_str());

    const std::string elsewhere = m_dir.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), dir.c_str()), 0);
    EXPECT_FALSE(CInstanceLock::create("tarnel.exe", r));
    EXPECT_EQ(r, CInstanceLock::Result::Failed);

    // A world-writable runtime directory is refused as well.
    ::setenv("XDG_RUNTIME_DIR", m_dir.path().c_str(), 1);
    ::chmod(m_dir.path().c_str(), 0777);
    ::unlink(dir.c_str());
    auto fallback = CInstanceLock::create("tarnel.exe", r);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->path(), dir + "/tarnel.exe.lock");
}

}  // namespace
