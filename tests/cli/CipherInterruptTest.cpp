// tarnel-cli encipher interrupted while it writes its output: the interrupt
// takes effect once the file is in place, and no temporary file is left.
#include <chrono>
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace {

// Waits until a file whose name starts with `prefix` is made in the folder
// watched by `watch` (an inotify descriptor); false after the limit.
bool waitForCreate(int watch, const std::string& prefix, std::chrono::milliseconds limit)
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
            if (event->len > 0 && std::string(event->name).starts_with(prefix)) {
                return true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

TEST(CipherInterrupt, WhileWritingFinishesTheFileAndLeavesNoTemporary)
{
    testsupport::TempDir dir;
    const std::string line =
        "S2240100000B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186CA\r\n";
    std::string text;
    for (int i = 0; i < 400000; ++i) {  // 31 MB: its writing outlasts the signal's way
        text += line;
    }
    testsupport::writeFile(dir.file("big.mot"), text);

    // The interrupt comes the moment the temporary file is made, before a
    // byte is written to it.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    testsupport::CProcess child({TARNEL_CLI, "encipher", dir.file("big.mot"), dir.file("out.moc")});
    const bool caught = waitForCreate(watch, ".out.moc.tmp", std::chrono::seconds(60));
    ::close(watch);
    ASSERT_TRUE(caught) << "no temporary file was made: " << child.err();
    child.signal(SIGINT);

    ASSERT_EQ(child.wait(std::chrono::seconds(60)), 130) << child.err();
    EXPECT_EQ(testsupport::namesIn(dir.path()), (std::set<std::string>{"big.mot", "out.moc"}));
    testsupport::CProcess back({TARNEL_CLI, "decipher", dir.file("out.moc"), dir.file("back.mot")});
    ASSERT_EQ(back.wait(std::chrono::seconds(60)), 0) << back.err();
    EXPECT_TRUE(testsupport::readFile(dir.file("back.mot")) == text) << "out.moc is not whole";
}

}  // namespace
