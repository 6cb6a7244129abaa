// The appending file of the log: records of many writers at once (two opens
// of the file, as two processes have, and threads on each) stay whole; what
// was there stays; a file that cannot be made is an error; a record is in
// whole or not at all (a full file, /dev/full); a moved log is followed by
// a new one at its path.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/AppendFile.h"
#include "tests/support/Files.h"

using platform::CAppendFile;

namespace {

TEST(AppendFile, RecordsOfManyWritersStayWhole)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.jsonl");
    constexpr int kOpens = 2;
    constexpr int kThreads = 4;
    constexpr int kRecords = 200;
    std::vector<std::unique_ptr<CAppendFile>> files;
    for (int i = 0; i < kOpens; ++i) {
        files.push_back(std::make_unique<CAppendFile>(path));
    }
    std::vector<std::thread> threads;
    for (int f = 0; f < kOpens; ++f) {
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(
                [&file = *files[f], mark = static_cast<char>('a' + f * kThreads + t)] {
                    for (int i = 0; i < kRecords; ++i) {
                        // Longer than a page, so a record in pieces would show.
                        EXPECT_EQ(file.append(std::string(5000 + i % 97, mark) + '\n'), "");
                    }
                });
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    files.clear();

    std::istringstream lines(testsupport::readFile(path));
    std::map<char, int> perWriter;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.find_first_not_of(line.front()), std::string::npos) << "line " << count + 1;
        ++perWriter[line.front()];
    }
    EXPECT_EQ(count, kOpens * kThreads * kRecords);
    EXPECT_EQ(perWriter.size(), static_cast<std::size_t>(kOpens * kThreads));
}

TEST(AppendFile, WhatWasThereStays)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.jsonl");
    testsupport::writeFile(path, "old\n");
    {
        CAppendFile file(path);
        EXPECT_EQ(file.append("new\n"), "");
    }
    EXPECT_EQ(testsupport::readFile(path), "old\nnew\n");
}

TEST(AppendFile, AFileThatCannotBeMadeIsAnError)
{
    testsupport::TempDir dir;
    EXPECT_THROW(CAppendFile(dir.file("no-such-folder/log.jsonl")), std::runtime_error);
}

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

// Where a fragment stayed (a writer that could not cut it off, or one of
// another program), the next record starts on a line of its own.
TEST(AppendFile, ARecordAfterAFragmentStartsOnItsOwnLine)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.jsonl");
    testsupport::writeFile(path, "old\n{\"time\":\"2026-");
    EXPECT_EQ(CAppendFile(path).append("next\n"), "");
    EXPECT_EQ(testsupport::readFile(path), "old\n{\"time\":\"2026-\nnext\n");
}

TEST(AppendFile, AFullDeviceIsSaid)
{
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full to write to";
    }
    const CAppendFile full("/dev/full");
    EXPECT_EQ(full.append("record\n"), "write: " + std::string(std::strerror(ENOSPC)));
}

// logrotate's way: the log is moved away and a new one made at its path.
// The records that follow go to the new one; one whose path is gone (its
// folder removed) is said, not lost without a word.
TEST(AppendFile, EachRecordGoesToTheFileAtThePathNow)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("logs");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/log.jsonl";
    const CAppendFile file(path);
    EXPECT_EQ(file.append("first\n"), "");
    ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
    testsupport::writeFile(path, "");
    EXPECT_EQ(file.append("second\n"), "");
    ASSERT_EQ(std::rename(path.c_str(), (path + ".2").c_str()), 0);
    EXPECT_EQ(file.append("third\n"), "");  // made again
    EXPECT_EQ(testsupport::readFile(path + ".1"), "first\n");
    EXPECT_EQ(testsupport::readFile(path + ".2"), "second\n");
    EXPECT_EQ(testsupport::readFile(path), "third\n");

    for (const char* name : {"/log.jsonl", "/log.jsonl.1", "/log.jsonl.2"}) {
        ASSERT_EQ(std::remove((folder + name).c_str()), 0);
    }
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    EXPECT_EQ(file.append("fourth\n"), "cannot open it: " + std::string(std::strerror(ENOENT)));
}

TEST(AppendFile, HostNameIsKnown)
{
    EXPECT_FALSE(platform::hostName().empty());
}

}  // namespace
