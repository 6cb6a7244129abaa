#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"
#include "tests/support/Terminal.h"

using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

// tarnel-cli with the words of `arguments` (split at spaces: the paths of
// the tests have none).
testsupport::ProgramRun runCli(const std::string& arguments)
{
    std::vector<std::string> argv{TARNEL_CLI};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) {
        argv.push_back(word);
    }
    return testsupport::runProgram(argv);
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
        const testsupport::ProgramRun r = runCli("image --json " + path);
        ASSERT_EQ(r.exitCode, 0) << r.err;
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
        const testsupport::ProgramRun image = runCli("image --json " + path);
        EXPECT_EQ(image.exitCode, 3);
        const auto j = nlohmann::json::parse(image.out);
        EXPECT_EQ(j["error"], text);
        EXPECT_EQ(j["length"], 0);
        EXPECT_TRUE(j["pages"].empty());
        for (const char* type : {"0", "1", "9"}) {
            EXPECT_TRUE(j["blocks"][type].is_array() && j["blocks"][type].empty());
        }
        EXPECT_NE(image.err.find(path), std::string::npos) << image.err;
        EXPECT_NE(image.err.find(text), std::string::npos) << image.err;

        const testsupport::ProgramRun info = runCli("info " + path);
        EXPECT_EQ(info.exitCode, 3);
        EXPECT_NE(info.err.find(path), std::string::npos) << info.err;
    }
}

TEST_F(Cli, UsageErrorsExitWithTwo)
{
    for (const char* arguments : {"", "info", "image", "info --bogus x.mot", "frobnicate"}) {
        SCOPED_TRACE(arguments);
        const testsupport::ProgramRun r = runCli(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("info"), std::string::npos) << "no usage text: " << r.err;
    }
}

// info reports what the decoding drops, each with its line number.
TEST_F(Cli, InfoListsDiagnosticsWithLineNumbers)
{
    std::string badSum = testsupport::recordLine('2', 0x000010, 6, {1, 2});
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    const std::string text =
        testsupport::recordLine('0', 0, 4, {'h', 'i'}) + "\r\n" +                               // 1
        "garbageline\r\n" +                                                                     // 2
        "\r\n" +                                                                                // 3
        badSum + "\r\n" +                                                                       // 4
        testsupport::recordLine('2', 0x0001F8, 6, std::vector<std::uint8_t>(16, 7)) + "\r\n" +  // 5
        testsupport::recordLine('5', 2, 4, {0}) + "\r\n";                                       // 6
    for (const char* name : {"d.mot", "d.moc"}) {
        SCOPED_TRACE(name);
        const std::string content = std::string(name).ends_with(".moc")
                                        ? firmware::encipherText(std::string(text).replace(
                                              text.find("\r\n\r\n"), 4, "\r\n"))
                                        : text;
        const testsupport::ProgramRun r =
            runCli(std::string("info --json ") + write(name, content));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        std::vector<std::pair<int, std::string>> seen;
        for (const auto& d : j["diagnostics"]) {
            seen.emplace_back(d["line"], d["kind"]);
        }
        // Without the empty line, the enciphered file is one line shorter.
        const int shift = std::string(name).ends_with(".moc") ? 1 : 0;
        const std::vector<std::pair<int, std::string>> expected = {{2, "not-a-record"},
                                                                   {4 - shift, "bad-checksum"},
                                                                   {5 - shift, "split-record"},
                                                                   {6 - shift, "ignored-type"}};
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(j["headers"][0], "hi");
        EXPECT_EQ(j["s2Records"], 2);
        EXPECT_EQ(j["pages"], 3);  // 0x0000, 0x0001, 0x0002
        EXPECT_GT(j["uploadMilliseconds"], 6595);

        const testsupport::ProgramRun plainText = runCli(std::string("info ") + m_dir.file(name));
        EXPECT_EQ(plainText.exitCode, 0);
        EXPECT_NE(plainText.out.find("line 2: not an S-record"), std::string::npos)
            << plainText.out;
    }
}

// A record in a line that is not read as one, and bytes given twice, are
// named too: the image the upload sends lacks or changes them.
TEST_F(Cli, InfoNamesRecordsNotReadAndBytesOverwritten)
{
    const std::string page = testsupport::recordLine('2', 0x000100, 6, {1, 2, 3, 4});
    const std::string text = page + "\r\n" +                                                   // 1
                             "  " + testsupport::recordLine('2', 0x000200, 6, {5}) + "\r\n" +  // 2
                             testsupport::recordLine('2', 0x000102, 6, {6}) + "\r\n";          // 3
    const testsupport::ProgramRun r = runCli("info --json " + write("d.mot", text));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    std::vector<std::pair<int, std::string>> seen;
    for (const auto& d : j["diagnostics"]) {
        seen.emplace_back(d["line"], d["kind"]);
    }
    const std::vector<std::pair<int, std::string>> expected = {{2, "misplaced-record"},
                                                               {3, "overwritten"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(j["pages"], 1);

    const testsupport::ProgramRun plainText = runCli("info " + m_dir.file("d.mot"));
    EXPECT_NE(plainText.out.find("line 2: S2 record in column 3 is not read as one"),
              std::string::npos)
        << plainText.out;
    EXPECT_NE(plainText.out.find("line 3: 1 byte(s) of page 0x0001 written by an earlier record"),
              std::string::npos)
        << plainText.out;
}

// Runs tarnel-cli with a pseudo-terminal of the given width as standard
// output and gives what it wrote there.
std::string runCliOnTerminal(const std::vector<std::string>& arguments, int columns)
{
    testsupport::CTerminal terminal(static_cast<unsigned short>(columns));
    std::vector<std::string> argv{TARNEL_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::CProcess cli(argv, {}, terminal.slavePath());
    if (!cli.wait(std::chrono::seconds(60))) {
        return "still running: " + cli.err();
    }
    terminal.stop();
    std::string out = terminal.output();
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

std::string lineOf(const std::string& out, const std::string& label)
{
    const auto at = out.find("\n" + label);
    if (at == std::string::npos) {
        return {};
    }
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// Columns of one line of output: the ellipsis is one column in three bytes.
std::size_t columnsOf(const std::string& line)
{
    std::size_t n = 0;
    for (unsigned char c : line) {
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

std::string pagesFile(int pages)
{
    std::string text;
    for (int page = 0; page < pages; ++page) {
        text += testsupport::recordLine('2', static_cast<std::uint32_t>(page) << 8, 6, {}) + "\r\n";
    }
    return text;
}

// What info says of an upload and of a header too long for one line.
TEST_F(Cli, InfoTextFitsTheFileAndTheScreen)
{
    std::string loneCrs;  // a .mot file with lone CR line ends is one long S0 line
    for (int i = 0; i < 300; ++i) {
        loneCrs += (i == 0 ? testsupport::recordLine('0', 0, 4, {'h', 'i'})
                           : testsupport::recordLine('2', 0x010000 + i, 6, {1, 2})) +
                   "\r";
    }
    struct Case {
        const char* name;
        std::string content;
        const char* label;       // the line of the text output that is checked
        std::string expected;    // that line; the cut header line: its start
        std::string lengthTail;  // a cut header line ends with it
        bool refused;
    };
    const Case cases[] = {
        {"s1.mot", testsupport::recordLine('1', 0x0123, 4, {0xAA, 0xBB}) + "\r\n", "upload",
         "upload       refused, no S2 pages", "", true},
        {"empty.mot", "", "upload", "upload       refused, no S2 pages", "", true},
        {"one.mot", pagesFile(1), "upload", "upload time  6.9 s (1 page at 19200 bit/s)", "",
         false},
        {"minutes.mot", pagesFile(364), "upload",
         "upload time  2 min 5 s (364 pages at 19200 bit/s)", "", false},
        {"hours.mot", pagesFile(65536), "upload",
         "upload time  5 h 55 min 33 s (65536 pages at 19200 bit/s)", "", false},
        {"hi.mot", testsupport::recordLine('0', 0, 4, {'h', 'i'}) + "\r\n", "header",
         "header       \"hi\"", "", true},
        {"long.mot",
         testsupport::recordLine('0', 0, 4, std::vector<std::uint8_t>(3000, 'A')) + "\r\n",
         "header", "header       \"AAAAAAAAAA", "AAA\xE2\x80\xA6\" (3000 characters)", true},
        {"lonecr.mot", loneCrs, "header", "header       \"hi",
         "\xE2\x80\xA6\" (" + std::to_string((loneCrs.size() - 10) / 2) + " characters)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.content);
        const testsupport::ProgramRun text = runCli("info " + path);
        ASSERT_EQ(text.exitCode, 0) << text.err;  // info describes the file, refused or not
        const std::string line = lineOf(text.out, c.label);
        if (c.lengthTail.empty()) {
            EXPECT_EQ(line, c.expected) << text.out;
        } else {
            // Not a terminal: cut at 80 columns, a little short of them
            // rather than inside a \xNN.
            EXPECT_EQ(line.rfind(c.expected, 0), 0u) << line;
            EXPECT_TRUE(line.ends_with(c.lengthTail)) << line;
            EXPECT_LE(columnsOf(line), 80u) << line;
            EXPECT_GE(columnsOf(line), 77u) << line;
        }

        const testsupport::ProgramRun json = runCli("info --json " + path);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const auto j = nlohmann::json::parse(json.out);
        if (c.refused) {
            EXPECT_TRUE(j["uploadMilliseconds"].is_null()) << j["uploadMilliseconds"];
            EXPECT_EQ(j["uploadRefused"], "no S2 pages");
        } else {
            EXPECT_GT(j["uploadMilliseconds"], 6000);
            EXPECT_TRUE(j["uploadRefused"].is_null());
        }
        if (!c.lengthTail.empty()) {
            // JSON keeps the whole header.
            const std::string header = j["headers"][0];
            EXPECT_GT(header.size(), 2000u);
            EXPECT_EQ(header.find("\xE2\x80\xA6"), std::string::npos);
        }
    }
}

// On a terminal the header line is cut to the terminal's width.
TEST_F(Cli, InfoCutsALongHeaderToTheTerminal)
{
    const std::string path =
        write("long.mot", testsupport::recordLine('0', 0, 4, std::vector<std::uint8_t>(3000, 'B')));
    for (int columns : {50, 132}) {
        SCOPED_TRACE(columns);
        const std::string line = lineOf("\n" + runCliOnTerminal({"info", path}, columns), "header");
        EXPECT_EQ(columnsOf(line), static_cast<std::size_t>(columns)) << line;
        EXPECT_TRUE(line.ends_with("B\xE2\x80\xA6\" (3000 characters)")) << line;
    }
}

}  // namespace
