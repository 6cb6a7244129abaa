// The check before upload, in-process: which lines of a firmware file are
// named, and how the warnings are printed with and without --strict.
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/ExitCode.h"
#include "cli/upload/UploadChecks.h"
#include "tests/support/FirmwareText.h"

using cli::checkBeforeUpload;
using cli::UploadWarnings;
using testsupport::recordLine;

namespace {

// The warnings of a file as upload finds them in the bytes it read.
UploadWarnings findUploadWarnings(const std::string& path)
{
    return cli::findUploadWarnings(path, testsupport::readFile(path));
}

std::vector<std::uint8_t> bytes(int n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<std::uint8_t>(first + i));
    }
    return out;
}

std::string s2(std::uint32_t address, int n = 16)
{
    return recordLine('2', address, 6, bytes(n));
}

const std::string kHeader = recordLine('0', 0, 4, {'h', 'd', 'r'});
const std::string kEnd = "S804000000FB";

// The lines joined with CR LF, each ended by one.
std::string fileOf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

std::string withChecksum(std::string line, const char* checksum)
{
    line.replace(line.size() - 2, 2, checksum);
    return line;
}

// Any checksum but the record's own.
std::string withWrongChecksum(const std::string& line)
{
    return withChecksum(line, line.ends_with("00") ? "01" : "00");
}

std::string withDigit(std::string line, std::size_t at, char digit)
{
    line[at] = digit;
    return line;
}

// Letter case does not change a hex digit's value, nor the checksum.
std::string lowerCase(std::string line)
{
    for (std::size_t i = 1; i < line.size(); ++i) {
        line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    }
    return line;
}

struct Expected {
    int line;
    std::vector<std::string> parts;  // of the warning's text
};

struct CheckCase {
    const char* name;
    const char* fileName;
    std::string content;
    std::vector<Expected> warnings;  // all of them, in order
};
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UploadCheck, NamesTheLinesThatChangeWhatIsSent)
{
    const CheckCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string path = dir.file(c.fileName);
    testsupport::writeFile(path, c.content);

    const UploadWarnings found = findUploadWarnings(path);

    ASSERT_EQ(found.count, static_cast<std::int64_t>(c.warnings.size()));
    ASSERT_EQ(found.first.size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
        EXPECT_EQ(found.first[i].line, c.warnings[i].line) << found.first[i].text;
        for (const std::string& part : c.warnings[i].parts) {
            EXPECT_NE(found.first[i].text.find(part), std::string::npos) << found.first[i].text;
        }
    }
}

// A continued record: 32 bytes from offset 0xF0 of page 0x0100 run on into
// page 0x0101, which the next record joins.
const std::string kSplit = s2(0x0100F0, 32);

INSTANTIATE_TEST_SUITE_P(
    Damaged, UploadCheck,
    ::testing::Values(
        CheckCase{"Clean", "clean.mot", fileOf({kHeader, s2(0x010000), s2(0x010010), kEnd}), {}},
        CheckCase{"ChecksumMismatch",
                  "checksum.mot",
                  fileOf({kHeader, s2(0x010000), withChecksum(s2(0x010010), "00"), kEnd}),
                  {{3, {"checksum 00 does not match"}}}},
        CheckCase{"HeaderChecksumMismatch",
                  "header.mot",
                  fileOf({withChecksum(kHeader, "00"), s2(0x010000), kEnd}),
                  {{1, {"checksum 00 does not match"}}}},
        CheckCase{"NonHexDigit",
                  "nonhex.mot",
                  fileOf({kHeader, withDigit(s2(0x010000), 11, 'G'), kEnd}),
                  {{2, {"not hex digits"}}}},
        CheckCase{"S3WithData",
                  "s3.mot",
                  fileOf({kHeader, s2(0x010000), recordLine('3', 0x00010000, 8, bytes(4)), kEnd}),
                  {{3, {"S3 record with 4 data byte(s) ignored"}}}},
        CheckCase{"S5WithData",
                  "s5.mot",
                  fileOf({s2(0x010000), recordLine('5', 0x0001, 4, bytes(2)), kEnd}),
                  {{2, {"S5 record with 2 data byte(s)"}}}},
        CheckCase{"TerminationsWithoutData",
                  "ends.mot",
                  fileOf({s2(0x010000), recordLine('7', 0, 8, {}), recordLine('5', 1, 4, {}),
                          "S9030000FC", kEnd}),
                  {}},
        CheckCase{"LoneCrJoinsTwoRecords",
                  "cr.mot",
                  fileOf({kHeader, s2(0x010000) + "\r" + s2(0x010010), kEnd}),
                  {{2, {"a CR without LF joins two lines"}}}},
        CheckCase{"CrBeforeCrLfIsANonHexDigit",
                  "crcr.mot",
                  fileOf({kHeader, s2(0x010000) + "\r", kEnd}),
                  {{2, {"not hex digits"}}}},
        CheckCase{
            "PageComesBack",
            "again.mot",
            fileOf({kHeader, s2(0x010000), s2(0x010100), s2(0x010010), kEnd}),
            {{4, {"page 0x0100 comes back and is sent a second time", "first sent from line 2"}}}},
        CheckCase{"PageInOtherLetterCase",
                  "case.mot",
                  fileOf({s2(0x01AB00), lowerCase(s2(0x01AB10))}),
                  {{2, {"page 0x01AB comes back", "first sent from line 1"}}}},
        CheckCase{
            "PageOfASplitRecordComesBack",
            "split.mot",
            fileOf({kHeader, kSplit, s2(0x010110), s2(0x010200), s2(0x010120), s2(0x010000), kEnd}),
            {{5, {"page 0x0101 comes back", "first sent from line 2"}},
             {6, {"page 0x0100 comes back", "first sent from line 2"}}}},
        CheckCase{"BytesBeyondTheLastPage",
                  "last.mot",
                  fileOf({kHeader, s2(0xFFFFF0, 32), kEnd}),
                  {{2, {"16 bytes beyond page 0xFFFF dropped"}}}},
        CheckCase{"EncipheredShortLine",
                  "short.moc",
                  firmware::encipherText(fileOf({kHeader, s2(0x010000), "S9", s2(0x010010), kEnd})),
                  {{3, {"a line shorter than 6 characters ends the enciphered file; 2 line(s)"}}}},
        CheckCase{
            "EncipheredLoneCr",
            "cr.moc",
            firmware::encipherText(fileOf({kHeader, s2(0x010000) + "\r" + s2(0x010010), kEnd})),
            {{2, {"a CR without LF ends the enciphered file"}}}},
        // Not "nul.moc": Windows takes that name for its NUL device.
        CheckCase{"EncipheredNul",
                  "nul-byte.moc",
                  firmware::encipherText(fileOf({kHeader, s2(0x010000)})) + std::string(1, '\0') +
                      firmware::encipherText(fileOf({s2(0x010010), kEnd})),
                  {{3, {"reading stopped at a NUL byte"}}}},
        // A line that holds a record but is not read as one: its page is not sent.
        CheckCase{"IndentedRecord",
                  "indented.mot",
                  fileOf({kHeader, s2(0x010000), "  " + s2(0x010100), s2(0x010200), kEnd}),
                  {{3, {"S2 record in column 3 is not read", "not sent"}}}},
        CheckCase{"TabIndentedRecord",
                  "tab.mot",
                  fileOf({kHeader, "\t" + s2(0x010000), s2(0x010100)}),
                  {{2, {"S2 record in column 2 is not read"}}}},
        CheckCase{"TextBeforeTheMark",
                  "prefix.mot",
                  fileOf({kHeader, "x" + s2(0x010000), s2(0x010100)}),
                  {{2, {"S2 record in column 2 is not read"}}}},
        CheckCase{"ByteOrderMarkBeforeTheHeader",
                  "bom.mot",
                  fileOf({"\xEF\xBB\xBF" + kHeader, s2(0x010000)}),
                  {{1, {"S0 record in column 4 is not read"}}}},
        CheckCase{"OtherLetterAsTheMark",
                  "mark.mot",
                  fileOf({kHeader, s2(0x010000), withDigit(s2(0x010100), 0, 'X'), s2(0x010200)}),
                  {{3, {"'X' where the record mark S belongs", "not read", "not sent"}}}},
        CheckCase{"NotRecordsThatHoldNone",
                  "notes.mot",
                  fileOf({"", "# built by hand", "  S9030000FC", kHeader, s2(0x010000),
                          "S9030000FC", "end of file S2 data follows nowhere"}),
                  {}},
        CheckCase{"S1WithData",
                  "s1.mot",
                  fileOf({kHeader, s2(0x010000), recordLine('1', 0x0100, 4, bytes(3)), kEnd}),
                  {{3, {"S1 record with 3 data byte(s) is not sent"}}}},
        CheckCase{"OverwrittenBytes",
                  "overlap.mot",
                  fileOf({kHeader, s2(0x010000), s2(0x010008), s2(0x010018, 4), kEnd}),
                  {{3, {"8 byte(s) of page 0x0100 written by an earlier record are overwritten"}}}},
        CheckCase{"SeveralInLineOrder",
                  "several.mot",
                  fileOf({kHeader, s2(0x010000), withChecksum(s2(0x010100), "00"),
                          recordLine('3', 0, 8, bytes(1)), s2(0x010010)}),
                  {{3, {"checksum"}}, {4, {"S3 record"}}, {5, {"page 0x0100 comes back"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The examples have nothing to say; a file that cannot be read has no
// warnings (its error is said elsewhere).
TEST(UploadCheckFiles, FilesWithoutWarnings)
{
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"the example", TARNEL_EXAMPLES "/example.mot"},
        {"the enciphered example", TARNEL_EXAMPLES "/example.moc"},
        {"a file that is not there", "/nonexistent/firmware.mot"},
        {"a file of another type", TARNEL_EXAMPLES "/example.hex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findUploadWarnings(c.path).count, 0);
    }
}

// Beyond the kept ones the warnings are counted; the kept ones are the
// first of the file.
TEST(UploadCheckFiles, ManyWarningsAreCountedAndTheFirstKept)
{
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 1500; ++i) {
        lines.push_back(withWrongChecksum(s2(0x010000 + 16 * i)));
    }
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("many.mot"), fileOf(lines));
    const UploadWarnings found = findUploadWarnings(dir.file("many.mot"));
    EXPECT_EQ(found.count, 1500);
    ASSERT_EQ(found.first.size(), UploadWarnings::kKept);
    EXPECT_EQ(found.first.front().line, 1);
    EXPECT_EQ(found.first.back().line, static_cast<int>(UploadWarnings::kKept));
}

class UploadCheckOutput : public ::testing::Test {
protected:
    std::string write(const std::string& content)
    {
        testsupport::writeFile(m_dir.file("fw.mot"), content);
        return m_dir.file("fw.mot");
    }
    testsupport::TempDir m_dir;
};

struct OutputCase {
    const char* name;
    std::string content;
    const char* command;
    bool strict;
    int exitCode;
    // The first line's words after "tarnel-cli COMMAND: PATH", and the
    // summary's; both empty: nothing is printed at all.
    std::string firstLine;
    std::string summary;
};
void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadCheckOutputCase : public UploadCheckOutput,
                              public ::testing::WithParamInterface<OutputCase> {};

TEST_P(UploadCheckOutputCase, SaysWhatItFoundAndWhetherTheFileGoes)
{
    const OutputCase& c = GetParam();
    const std::string path = write(c.content);
    std::ostringstream err;
    EXPECT_EQ(checkBeforeUpload(path, testsupport::readFile(path), c.command, c.strict, err),
              c.exitCode);
    if (c.firstLine.empty() && c.summary.empty()) {
        EXPECT_EQ(err.str(), "");
        return;
    }
    EXPECT_NE(err.str().find(std::string("tarnel-cli ") + c.command + ": " + path + c.firstLine),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(c.summary), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Checks, UploadCheckOutputCase,
    ::testing::Values(
        // Warnings name the file and the line, and let the upload go on.
        OutputCase{"WarningsLetTheUploadGoOn", fileOf({kHeader, withChecksum(s2(0x010000), "00")}),
                   "upload", false, cli::EXIT_DONE, ":2: warning: checksum 00",
                   "1 warning; the file is sent as read"},
        OutputCase{"StrictRefusesWithExitThree",
                   fileOf({kHeader, withChecksum(s2(0x010000), "00")}), "station", true,
                   cli::EXIT_FILE_ERROR, ":2: error: checksum 00",
                   "refused with --strict (1 warning); nothing sent"},
        OutputCase{"CleanFileSaysNothingEvenWhenStrict", fileOf({kHeader, s2(0x010000), kEnd}),
                   "upload", true, cli::EXIT_DONE, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file damaged throughout is not printed whole.
TEST_F(UploadCheckOutput, PrintsTheFirstFiftyAndCountsTheRest)
{
    std::vector<std::string> lines;
    for (std::uint32_t i = 0; i < 120; ++i) {
        lines.push_back(withWrongChecksum(s2(0x010000 + 16 * i)));
    }
    const std::string path = write(fileOf(lines));
    std::ostringstream err;
    checkBeforeUpload(path, testsupport::readFile(path), "upload", false, err);
    const std::string text = err.str();
    EXPECT_NE(text.find(path + ":50: warning"), std::string::npos);
    EXPECT_EQ(text.find(path + ":51: warning"), std::string::npos);
    EXPECT_NE(text.find("... and 70 more"), std::string::npos) << text;
    EXPECT_NE(text.find("120 warnings"), std::string::npos) << text;
}

}  // namespace
