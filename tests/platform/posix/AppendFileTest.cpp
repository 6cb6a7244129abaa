// The appending file of the log where the system cuts a write short: a
// file that may grow no further (as on a full disk) and /dev/full. A record
// is in whole or not at all.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AppendFile.h"
#include "tests/support/Files.h"

using platform::CAppendFile;

namespace {

// Appends `record` in a child process whose files may grow to `limit`
// bytes at most: a write past it is cut short, as on a full disk. Returns
// what append said.
std::string appendWithLimit(const std::string& path, const std::string& record, rlim_t limit)
{
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return "no pipe";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(pipe[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        const std::string why = CAppendFile(path).append(record);
        const ssize_t n = ::write(pipe[1], why.data(), why.size());
        _exit(n == static_cast<ssize_t>(why.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        why.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return why;
}

// A record that does not fit is cut off again: no fragment stays for the
// next record to be glued to.
TEST(AppendFile, ARecordThatDoesNotFitLeavesNothing)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.jsonl");
    testsupport::writeFile(path, "old\n");
    const std::string why = appendWithLimit(path, std::string(5000, 'x') + '\n', 4 + 200);
    EXPECT_NE(why, "");
    EXPECT_EQ(testsupport::readFile(path), "old\n");
    EXPECT_EQ(CAppendFile(path).append("next\n"), "");
    EXPECT_EQ(testsupport::readFile(path), "old\nnext\n");
}

TEST(AppendFile, AFullDeviceIsSaid)
{
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full to write to";
    }
    const CAppendFile full("/dev/full");
    EXPECT_EQ(full.append("record\n"), "write: " + std::string(std::strerror(ENOSPC)));
}

}  // namespace
