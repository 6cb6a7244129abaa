#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "firmware/CTextError.h"
#include "platform/Utf8Path.h"
#include "tests/support/DiagnosticLog.h"
#include "tests/support/FirmwareText.h"

using firmware::CDiagnostic;
using firmware::CFileOpenError;
using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::CRecordLine;
using firmware::CTextError;
using firmware::encipherText;
using testsupport::CDiagnosticLog;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The error of type E that `action` throws; none (and a failure) when it
// throws nothing.
template <typename E, typename Action>
std::optional<E> thrown(Action action)
{
    try {
        action();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

struct Read {
    std::int32_t length = 0;
    std::vector<std::string> lines;
    std::vector<int> numbers;
    std::vector<CDiagnostic> diagnostics;
};

Read readFile(const std::string& path)
{
    CFirmwareFile file(path);
    CDiagnosticLog collect;
    Read result;
    result.length = file.readLines(&collect);
    result.diagnostics = collect.seen;
    auto lines = file.releaseLines();
    for (const CRecordLine& line : *lines) {
        result.lines.emplace_back(line.text());
        result.numbers.push_back(line.m_lineNumber);
    }
    return result;
}

class FirmwareFile : public ::testing::Test {
protected:
    std::string write(const std::string& name, std::string_view content)
    {
        const std::string path = m_dir.file(name);
        writeFile(path, content);
        return path;
    }
    TempDir m_dir;
};

TEST_F(FirmwareFile, ExtensionDecidesTheFormInAnyCase)
{
    const std::pair<const char*, int> cases[] = {
        // 1 enciphered, 0 plain, -1 invalid
        {"fw.moc", 1},      {"fw.MOC", 1},   {"fw.Mot", 0}, {"dir.x/fw.mot", 0},
        {"fw.moc.bak", -1}, {"fw", -1},      {"fw.", -1},   {"dir.mot/fw", -1},
        {"fw.txt", -1},     {"fw.motx", -1}, {"fw.mo", -1},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        if (expected < 0) {
            const std::string name = path;  // a lambda takes no structured binding
            const auto error = thrown<CTextError>([&] { CFirmwareFile file(name); });
            ASSERT_TRUE(error);
            EXPECT_STREQ(error->what(), "Invalid file name");
        } else {
            EXPECT_EQ(CFirmwareFile(path).isEnciphered(), expected == 1);
        }
    }
}

// Plain and enciphered files give the same lines whatever their line ends;
// line numbers count every line of the file.
TEST_F(FirmwareFile, LineEndsDoNotChangeTheLines)
{
    const std::vector<std::string> records = {"S00600004844521B", "S1060123AABB7F",
                                              "S2080123450A0B0C7F"};
    for (const std::string end : {"\r\n", "\n"}) {
        for (bool lastEnd : {true, false}) {
            std::string text;
            for (std::size_t i = 0; i < records.size(); ++i) {
                text += records[i];
                if (i + 1 < records.size() || lastEnd) {
                    text += end;
                }
            }
            SCOPED_TRACE(testing::Message()
                         << "CR " << (end.size() == 2) << " last end " << lastEnd);
            const Read plain = readFile(write("a.mot", text));
            const Read moc = readFile(write("a.moc", encipherText(text)));
            EXPECT_EQ(plain.lines, records);
            EXPECT_EQ(moc.lines, records);
            EXPECT_EQ(plain.length, static_cast<std::int32_t>(text.size()));
            EXPECT_EQ(moc.length, static_cast<std::int32_t>(text.size()));
            EXPECT_EQ(moc.numbers, (std::vector<int>{1, 2, 3}));
            EXPECT_TRUE(moc.diagnostics.empty());
        }
    }
}

TEST_F(FirmwareFile, PlainFileSkipsEmptyLinesButCountsThem)
{
    const Read r = readFile(write("a.mot", "\r\nS1060123AABB7F\r\n\n\nS1060123AABB7F\r\n\r\n"));
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.numbers, (std::vector<int>{2, 5}));
    const Read ends = readFile(write("b.mot", "\r\n\n\r\n"));
    EXPECT_TRUE(ends.lines.empty());
    EXPECT_EQ(ends.length, 5);
}

// In an enciphered file a line shorter than six characters (an empty one
// too) is the last one read; a CR not followed by LF cuts the line and ends it.
// The deciphered text ends at a NUL: the line it stands in ends there, and
// nothing after it is read.
TEST_F(FirmwareFile, EncipheredReadingStopsAtAShortLineLoneCrOrNul)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        int stoppedAt;   // 0: no stop reported
        int cause = -1;  // CDiagnostic::StopCause; -1: not checked
        int left = -1;   // lines not read; -1: not checked
    };
    const Case cases[] = {
        {"S1060123AABB7F\r\nS1060123AA\0BB7F\r\nS1060123AABB7F\r\n"s,
         {"S1060123AABB7F", "S1060123AA"},
         2,
         CDiagnostic::StopNul,
         1},
        {"S1060123AABB7F\r\n\0S1060123AABB7F\r\nS1060123AABB7F"s,
         {"S1060123AABB7F"},
         2,
         CDiagnostic::StopNul,
         1},
        {"\0S1060123AABB7F\r\n"s, {}, 1, CDiagnostic::StopNul, 0},
        {"S1\0"s
         "060123AABB7F\r\nS1060123AABB7F\r\n",
         {"S1"},
         1,
         CDiagnostic::StopNul,
         1},
        {"S1060123AABB7F\r\nS10\r23\0AABB7F\r\n"s,
         {"S1060123AABB7F", "S10"},
         2,
         CDiagnostic::StopLoneCr,
         1},  // the CR comes first
        {"S106\r\n\0S1060123AABB7F\r\n"s, {"S106"}, 1, CDiagnostic::StopShortLine, 1},
        {"S1060123AABB7F\r\n\r\nS1060123AABB7F\r\n", {"S1060123AABB7F", ""}, 2},
        {"S106\r\nS1060123AABB7F\r\n", {"S106"}, 1},
        {"S1060123AABB7F\nabc\nS1060123AABB7F\n", {"S1060123AABB7F", "abc"}, 2},
        {"S1060123AABB7F\r\nS106\r\n", {"S1060123AABB7F", "S106"}, 0},  // nothing after it
        {"S1060123\rAABB7F\r\nS1060123AABB7F\r\n", {"S1060123"}, 1},
        {"S1060123AABB7F\r\nabc", {"S1060123AABB7F", "abc"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = readFile(write("a.moc", encipherText(c.text)));
        EXPECT_EQ(r.lines, c.lines);
        if (c.stoppedAt == 0) {
            EXPECT_TRUE(r.diagnostics.empty());
        } else {
            ASSERT_EQ(r.diagnostics.size(), 1u);
            EXPECT_EQ(r.diagnostics[0].kind, CDiagnostic::ReadingStopped);
            EXPECT_EQ(r.diagnostics[0].line, c.stoppedAt);
            if (c.cause >= 0) {
                EXPECT_EQ(r.diagnostics[0].other, c.cause);
            }
            if (c.left >= 0) {
                EXPECT_EQ(r.diagnostics[0].value, c.left);
            }
        }
    }
    // A plain file keeps a NUL as part of its line.
    const std::string nul = "S1060123AA\0BB7F"s;
    const Read plain = readFile(write("a.mot", nul + "\r\nS1060123AABB7F\r\n"));
    EXPECT_EQ(plain.lines, (std::vector<std::string>{nul, "S1060123AABB7F"}));
    EXPECT_TRUE(plain.diagnostics.empty());
}

TEST_F(FirmwareFile, CipherErrorAnywhereLeavesTheFile)
{
    // The whole file is deciphered before it is cut, so a bad character after
    // the short line still counts.
    const std::string path = write("a.moc", encipherText("S1060123AABB7F\r\n\r\nS1 bad\r\n"));
    CFirmwareFile file(path);
    const auto error = thrown<CTextError>([&] { file.readLines(); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "vegenère:codeDecode: could not find column");
}

TEST_F(FirmwareFile, FileThatCannotBeReadIsAnOpenError)
{
    std::vector<std::string> paths = {m_dir.file("missing.mot"), m_dir.file("sub.mot")};
    ASSERT_TRUE(std::filesystem::create_directory(platform::pathFromUtf8(paths[1])));
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        CFirmwareFile file(path);
        const auto error = thrown<CFileOpenError>([&] { file.readLines(); });
        ASSERT_TRUE(error);
        EXPECT_STREQ(error->what(), "Could not open file.");
        EXPECT_FALSE(error->detail().empty());
    }
}

// Whatever the bytes, reading and building the image ends normally (the
// sanitizer build checks that nothing is touched out of bounds).
TEST_F(FirmwareFile, BadInputNeverBreaksTheReader)
{
    std::mt19937 random(3);
    std::vector<std::string> inputs = {"",
                                       std::string(1000, '\0'),
                                       std::string(4 << 20, 'S'),
                                       "S2" + std::string(3 << 20, 'F'),
                                       std::string(5000, '\n'),
                                       "S2FF" + std::string(200, '\r') + "\n"};
    std::string noise(1 << 16, 0);
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    inputs.push_back(noise);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        for (const char* name : {"x.mot", "x.moc"}) {
            const std::string path = write(name, inputs[i]);
            try {
                CFirmwareFile file(path);
                CDiagnosticLog collect;
                EXPECT_EQ(file.readLines(&collect), static_cast<std::int32_t>(inputs[i].size()));
                CRecordDispatcher image(file.releaseLines(), &collect);
                for (int p = 0; image.getBlock(2, p); ++p) {
                    ASSERT_EQ(image.getBlock(2, p)->length, 256);
                }
            } catch (const CTextError& e) {
                EXPECT_STREQ(e.what(), "vegenère:codeDecode: could not find column");
            }
        }
    }
}

}  // namespace
