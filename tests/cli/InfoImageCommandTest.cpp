#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "tests/support/FirmwareText.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

Result runCli(const std::string& arguments, const testsupport::TempDir& dir)
{
    const std::string errPath = dir.file("stderr.txt");
    const std::string command = std::string(TARNEL_CLI) + " " + arguments + " 2>" + errPath;
    Result r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
        r.out.append(buf, n);
    }
    const int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errPath);
    std::stringstream s;
    s << in.rdbuf();
    r.err = s.str();
    return r;
}

std::string hexOf(const std::uint8_t* p, int n)
{
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

class Cli : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir.file(name);
        testsupport::writeFile(path, content);
        return path;
    }
    testsupport::TempDir m_dir;
};

// The image command gives exactly the pages the upload sends, in order.
TEST_F(Cli, ImageJsonIsTheDocumentsImage)
{
    for (const char* name : {"example.mot", "example.moc"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TARNEL_EXAMPLES) + "/" + name;
        const Result r = runCli("image --json " + path, m_dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["file"], path);
        EXPECT_EQ(j["enciphered"], std::string(name).ends_with(".moc"));
        EXPECT_TRUE(j["error"].is_null());

        CFirmwareFile file(path);
        EXPECT_EQ(j["length"], file.readLines());
        CRecordDispatcher image(file.releaseLines());
        ASSERT_EQ(j["pages"].size(), static_cast<std::size_t>(image.blockCount(2)));
        ASSERT_GT(image.blockCount(2), 1);
        for (int i = 0; i < image.blockCount(2); ++i) {
            const DataBlock& page = *image.getBlock(2, i);
            const auto& p = j["pages"][i];
            EXPECT_EQ(p["page"], page.address[0] | (page.address[1] << 8));
            EXPECT_EQ(p["records"], page.recordCount);
            EXPECT_EQ(p["data"], hexOf(page.data.get(), 256));
        }
        ASSERT_EQ(j["blocks"]["0"].size(), 1u);
        EXPECT_EQ(j["blocks"]["0"][0]["data"],
                  hexOf(image.getBlock(0, 0)->data.get(), image.getBlock(0, 0)->length));
        EXPECT_TRUE(j["blocks"]["1"].empty());
        EXPECT_TRUE(j["blocks"]["9"].empty());
    }
}

TEST_F(Cli, FileErrorsExitWithThreeAndNameTheFile)
{
    ASSERT_EQ(::mkdir(m_dir.file("dir.mot").c_str(), 0700), 0);
    const std::pair<std::string, std::string> cases[] = {
        {write("fw.txt", "S1060123AABB7F\r\n"), "Invalid file name"},
        {write("bad.moc", "S1 23\r\n"), "vegenère:codeDecode: could not find column"},
        {m_dir.file("missing.mot"), "Could not open file."},
        {m_dir.file("dir.mot"), "Could not open file."},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        const Result image = runCli("image --json " + path, m_dir);
        EXPECT_EQ(image.status, 3);
        const auto j = nlohmann::json::parse(image.out);
        EXPECT_EQ(j["error"], text);
        EXPECT_EQ(j["length"], 0);
        EXPECT_TRUE(j["pages"].empty());
        for (const char* type : {"0", "1", "9"}) {
            EXPECT_TRUE(j["blocks"][type].is_array() && j["blocks"][type].empty());
        }
        EXPECT_NE(image.err.find(path), std::string::npos) << image.err;
        EXPECT_NE(image.err.find(text), std::string::npos) << image.err;

        const Result info = runCli("info " + path, m_dir);
        EXPECT_EQ(info.status, 3);
        EXPECT_NE(info.err.find(path), std::string::npos) << info.err;
    }
}

TEST_F(Cli, UsageErrorsExitWithTwo)
{
    for (const char* arguments : {"", "info", "image", "info --bogus x.mot", "frobnicate"}) {
        SCOPED_TRACE(arguments);
        const Result r = runCli(arguments, m_dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("info"), std::string::npos) << "no usage text: " << r.err;
    }
}

// info reports what the decoding drops, each with its line number.
TEST_F(Cli, InfoListsDiagnosticsWithLineNumbers)
{
    std::string badSum = testsupport::recordLine('2', 0x000010, 6, {1, 2});
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    const std::string text = testsupport::recordLine('0', 0, 4, {'h', 'i'}) + "\r\n" +  // 1
                             "garbageline\r\n" +                                           // 2
                             "\r\n" +                                                       // 3
                             badSum + "\r\n" +                                              // 4
                             testsupport::recordLine('2', 0x0001F8, 6,
                                                     std::vector<std::uint8_t>(16, 7)) + "\r\n" +  // 5
                             testsupport::recordLine('5', 2, 4, {0}) + "\r\n";                      // 6
    for (const char* name : {"d.mot", "d.moc"}) {
        SCOPED_TRACE(name);
        const std::string content = std::string(name).ends_with(".moc")
                                        ? testsupport::encipher(std::string(text).replace(
                                              text.find("\r\n\r\n"), 4, "\r\n"))
                                        : text;
        const Result r = runCli(std::string("info --json ") + write(name, content), m_dir);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        std::vector<std::pair<int, std::string>> seen;
        for (const auto& d : j["diagnostics"]) {
            seen.emplace_back(d["line"], d["kind"]);
        }
        // Without the empty line, the enciphered file is one line shorter.
        const int shift = std::string(name).ends_with(".moc") ? 1 : 0;
        const std::vector<std::pair<int, std::string>> expected = {
            {2, "not-a-record"}, {4 - shift, "bad-checksum"}, {5 - shift, "split-record"},
            {6 - shift, "ignored-type"}};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(j["headers"][0], "hi");
        EXPECT_EQ(j["s2Records"], 2);
        EXPECT_EQ(j["pages"], 3);  // 0x0000, 0x0001, 0x0002
        EXPECT_GT(j["uploadMilliseconds"], 6595);

        const Result plainText = runCli(std::string("info ") + m_dir.file(name), m_dir);
        EXPECT_EQ(plainText.status, 0);
        EXPECT_NE(plainText.out.find("line 2: not an S-record"), std::string::npos) << plainText.out;
    }
}

}  // namespace
