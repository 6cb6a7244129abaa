// tarnel-cli encipher interrupted or killed while it writes its output: an
// interrupt takes effect once the file is in place, a kill leaves nothing,
// and no temporary file is left either way.
#include <chrono>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace {

// Waits until the file the output is written to is made in the folder
// watched by `watch` (an inotify descriptor for IN_CREATE and IN_OPEN):
// a temporary ".out.moc.tmp…", or where the file system has them an
// unnamed file, which inotify names "#<inode>". False after the limit.
bool waitForTemporary(int watch, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{watch, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name.starts_with(".out.moc.tmp") || name.starts_with("#")) {
                return true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// 31 MB of firmware: its writing outlasts a signal's way.
std::string bigFirmware()
{
    const std::string line =
        "S2240100000B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186CA\r\n";
    std::string text;
    for (int i = 0; i < 400000; ++i) {
        text += line;
    }
    return text;
}

// encipher of big.mot to out.moc in `dir` (over the old one with force),
// caught the moment the file it writes to is made, before a byte is
// written to it; null when it makes none.
std::unique_ptr<testsupport::CProcess> encipherCaughtWriting(const testsupport::TempDir& dir,
                                                             bool force)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_OPEN) < 0) {
        ADD_FAILURE() << "no inotify watch on " << dir.path();
        return nullptr;
    }
    std::vector<std::string> argv{TARNEL_CLI, "encipher", dir.file("big.mot"), dir.file("out.moc")};
    if (force) {
        argv.push_back("--force");
    }
    auto child = std::make_unique<testsupport::CProcess>(argv);
    const bool caught = waitForTemporary(watch, std::chrono::seconds(60));
    ::close(watch);
    if (!caught) {
        ADD_FAILURE() << "no file to write to was made: " << child->err();
        return nullptr;
    }
    return child;
}

TEST(CipherInterrupt, WhileWritingFinishesTheFileAndLeavesNoTemporary)
{
    testsupport::TempDir dir;
    const std::string text = bigFirmware();
    testsupport::writeFile(dir.file("big.mot"), text);

    const auto child = encipherCaughtWriting(dir, false);
    ASSERT_TRUE(child);
    child->signal(SIGINT);

    ASSERT_EQ(child->wait(std::chrono::seconds(60)), 130) << child->err();
    EXPECT_EQ(testsupport::namesIn(dir.path()), (std::set<std::string>{"big.mot", "out.moc"}));
    testsupport::CProcess back({TARNEL_CLI, "decipher", dir.file("out.moc"), dir.file("back.mot")});
    ASSERT_EQ(back.wait(std::chrono::seconds(60)), 0) << back.err();
    EXPECT_TRUE(testsupport::readFile(dir.file("back.mot")) == text) << "out.moc is not whole";
}

// A kill cannot be held: what was written so far has no name to be left
// under, and a file replaced stays as it was. (Where the file system has no
// unnamed files a temporary one is left, which nothing can help.)
TEST(CipherInterrupt, KilledWhileWritingLeavesNothing)
{
    testsupport::TempDir dir;
    const int unnamed = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed < 0) {
        GTEST_SKIP() << dir.path() << " has no unnamed files (O_TMPFILE)";
    }
    ::close(unnamed);
    testsupport::writeFile(dir.file("big.mot"), bigFirmware());

    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "over the old file, with --force" : "no file there");
        if (force) {
            testsupport::writeFile(dir.file("out.moc"), "the old one");
        }
        const auto child = encipherCaughtWriting(dir, force);
        ASSERT_TRUE(child);
        child->signal(SIGKILL);
        ASSERT_EQ(child->wait(std::chrono::seconds(60)), 128 + SIGKILL) << child->err();
        if (!force) {
            EXPECT_EQ(testsupport::namesIn(dir.path()), std::set<std::string>{"big.mot"});
            continue;
        }
        EXPECT_EQ(testsupport::namesIn(dir.path()), (std::set<std::string>{"big.mot", "out.moc"}));
        EXPECT_EQ(testsupport::readFile(dir.file("out.moc")), "the old one");
    }
}

}  // namespace
