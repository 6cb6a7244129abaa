// The appending file of the log: records of many writers at once (two opens
// of the file, as two processes have, and threads on each) stay whole; what
// was there stays; a file that cannot be made is an error; a record after
// a fragment starts on a line of its own; a moved log is followed by a new
// one at its path.
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

// logrotate's way: the log is moved away and a new one made at its path.
// The records that follow go to the new one; one whose path is gone (its
// folder removed) is said, not lost without a word.
TEST(AppendFile, EachRecordGoesToTheFileAtThePathNow)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("logs");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/log.jsonl";
    const CAppendFile file(path);
    EXPECT_EQ(file.append("first\n"), "");
    std::filesystem::rename(path, path + ".1");
    testsupport::writeFile(path, "");
    EXPECT_EQ(file.append("second\n"), "");
    std::filesystem::rename(path, path + ".2");
    EXPECT_EQ(file.append("third\n"), "");  // made again
    EXPECT_EQ(testsupport::readFile(path + ".1"), "first\n");
    EXPECT_EQ(testsupport::readFile(path + ".2"), "second\n");
    EXPECT_EQ(testsupport::readFile(path), "third\n");

    std::filesystem::remove_all(folder);
    EXPECT_TRUE(file.append("fourth\n").starts_with("cannot open it: "));
}

TEST(AppendFile, HostNameIsKnown)
{
    EXPECT_FALSE(platform::hostName().empty());
}

}  // namespace
