#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/wx/CInstanceLock.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

namespace {

using platform::gui::CInstanceLock;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(m_dir.path().c_str(), 0700); }
    testsupport::TempDir m_dir;
    // The runtime folder is the test's; both variables, which tests change
    // on the way, are put back afterwards.
    const testsupport::CScopedEnvironment m_environment{testsupport::Variables{
        {"XDG_RUNTIME_DIR", m_dir.path()}, {"TMPDIR", testsupport::environmentValue("TMPDIR")}}};
};

// Instances starting and ending in turn, each with its own lock handle (as
// separate processes have): "+a:first" starts a and expects it to find no
// other instance running, "+b:second" expects the warning, "-a" ends a.
struct SequenceCase {
    const char* name;
    const char* steps;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.steps;
}

class InstanceSequenceTest : public InstanceLockTest,
                             public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(InstanceSequenceTest, EveryRunningInstanceIsSeen)
{
    std::map<char, std::unique_ptr<CInstanceLock>> running;
    std::istringstream steps(GetParam().steps);
    for (std::string step; steps >> step;) {
        SCOPED_TRACE(step);
        const char instance = step.at(1);
        if (step[0] == '-') {
            ASSERT_TRUE(running.count(instance));
            running.erase(instance);
            continue;
        }
        const bool first = step.substr(3) == "first";
        CInstanceLock::Result result;
        auto lock = CInstanceLock::create("tarnel.exe", result);
        ASSERT_TRUE(lock) << "the handle is kept whatever the outcome";
        EXPECT_EQ(result,
                  first ? CInstanceLock::Result::Acquired : CInstanceLock::Result::AlreadyHeld);
        EXPECT_EQ(lock->owned(), first);
        EXPECT_TRUE(lock->held()) << "a running instance must be seen by later ones";
        EXPECT_EQ(lock->path(), m_dir.path() + "/tarnel.exe.lock");
        running[instance] = std::move(lock);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instances, InstanceSequenceTest,
    ::testing::Values(
        SequenceCase{"SecondSeesTheFirstAndANewOneStartsCleanOnceBothEnded",
                     "+a:first +b:second -a -b +c:first"},
        SequenceCase{"ThirdSeesTheSecondAfterTheFirstEnded", "+a:first +b:second -a +c:second"},
        SequenceCase{"ThirdSeesTheFirstAfterTheSecondEnded", "+a:first +b:second -b +c:second"},
        SequenceCase{"FourthSeesTheThirdAfterTwoEnded",
                     "+a:first +b:second +c:second -a -b +d:second -c -d +e:first"}),
    [](const auto& info) { return std::string(info.param.name); });

// An exclusive lock that stays (an older build held its lock that way) is
// another instance too; the start goes on without its shared lock rather
// than wait for it.
TEST_F(InstanceLockTest, LastingExclusiveLockIsSeenAndDoesNotHoldUpTheStart)
{
    const std::string path = CInstanceLock::lockPath("tarnel.exe");
    ASSERT_FALSE(path.empty());
    const int old = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(old, 0);
    ASSERT_EQ(::flock(old, LOCK_EX | LOCK_NB), 0);
    CInstanceLock::Result result;
    auto lock = CInstanceLock::create("tarnel.exe", result);
    ASSERT_TRUE(lock);
    EXPECT_EQ(result, CInstanceLock::Result::AlreadyHeld);
    EXPECT_FALSE(lock->held());
    ::close(old);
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
