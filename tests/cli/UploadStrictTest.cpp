// upload of damaged files into tarnel-sim over a pseudo-terminal: without
// --strict the warnings name file and line and the file is sent as read;
// with --strict it is refused and the instrument gets not a byte.
#include <gtest/gtest.h>

#include "tests/cli/CliRun.h"
#include "tests/support/FirmwareText.h"

using namespace clitest;
using testsupport::ProgramRun;
using testsupport::recordLine;
using namespace std::chrono_literals;

namespace {

std::string s2(std::uint32_t address, int n = 16)
{
    std::vector<std::uint8_t> data;
    for (int i = 0; i < n; ++i) {
        data.push_back(static_cast<std::uint8_t>(0x30 + i));
    }
    return recordLine('2', address, 6, data);
}

std::string fileOf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

const std::string kHeader = recordLine('0', 0, 4, {'f', 'w'});
const std::string kEnd = "S804000000FB";

std::string damaged(std::string line, std::size_t at, char c)
{
    line[at] = c;
    return line;
}

struct StrictCase {
    const char* name;
    const char* fileName;
    std::string content;
    int line;             // of the warning
    const char* message;  // a part of it
};
void PrintTo(const StrictCase& c, std::ostream* os)
{
    *os << c.name;
}

// One file per kind of damage the check finds, each of one or two pages.
const std::vector<StrictCase>& cases()
{
    const std::string page = s2(0x020000);
    static const std::vector<StrictCase> all{
        {"ChecksumMismatch", "checksum.mot",
         fileOf({kHeader, damaged(page, page.size() - 1, page.back() == '0' ? '1' : '0'), kEnd}), 2,
         "does not match"},
        {"NonHexDigit", "nonhex.mot", fileOf({kHeader, damaged(page, 12, 'x'), kEnd}), 2,
         "not hex digits"},
        {"S3WithData", "s3.mot",
         fileOf({kHeader, page, recordLine('3', 0x00020010, 8, {1, 2, 3}), kEnd}), 3,
         "S3 record with 3 data byte(s) ignored"},
        {"LoneCr", "cr.mot", fileOf({kHeader, page + "\r" + s2(0x020010), kEnd}), 2,
         "a CR without LF joins two lines"},
        {"PageComesBack", "again.mot", fileOf({kHeader, page, s2(0x020100), s2(0x020010), kEnd}), 4,
         "page 0x0200 comes back"},
        {"BytesBeyondTheLastPage", "last.mot", fileOf({kHeader, s2(0xFFFFF8), kEnd}), 2,
         "8 bytes beyond page 0xFFFF dropped"},
        // Of three pages one is in a line not read as a record: two are sent.
        {"IndentedRecord", "indented.mot",
         fileOf({kHeader, page, "  " + s2(0x020100), s2(0x020200), kEnd}), 3,
         "S2 record in column 3 is not read as one"},
        {"OtherLetterAsTheMark", "mark.mot",
         fileOf({kHeader, page, damaged(s2(0x020100), 0, 'T'), s2(0x020200), kEnd}), 3,
         "'T' where the record mark S belongs"},
        {"EncipheredReadingStopped", "short.moc",
         firmware::encipherText(fileOf({kHeader, page, "S9", s2(0x020100), kEnd})), 3,
         "ends the enciphered file; 2 line(s) after it not read"},
    };
    return all;
}

class UploadDamaged : public ::testing::TestWithParam<StrictCase> {
protected:
    std::string write()
    {
        const std::string path = m_dir.file(GetParam().fileName);
        testsupport::writeFile(path, GetParam().content);
        return path;
    }
    std::string where(const std::string& path, const char* level) const
    {
        return path + ":" + std::to_string(GetParam().line) + ": " + level + ": ";
    }
    testsupport::TempDir m_dir;
};

TEST_P(UploadDamaged, StrictRefusesBeforeThePortIsTouched)
{
    const std::string path = write();
    SimProcess sim = startSim();
    ProgramRun cli = runCli({"upload", path, "--port", sim.port, "--strict"});
    nlohmann::json report = sim.report(0ms);

    EXPECT_EQ(cli.exitCode, 3) << cli.err;
    EXPECT_NE(cli.err.find(where(path, "error")), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find(GetParam().message), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("refused with --strict (1 warning); nothing sent"), std::string::npos)
        << cli.err;
    EXPECT_EQ(cli.out.find("Done"), std::string::npos) << cli.out;
    EXPECT_EQ(report["bytes"], 0);
}

TEST_P(UploadDamaged, WarnsAndSendsTheFileAsReadWithoutStrict)
{
    const std::string path = write();
    SimProcess sim = startSim();
    ProgramRun cli = runCli({"upload", path, "--port", sim.port});
    nlohmann::json report = sim.report();

    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(cli.err.find(where(path, "warning")), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find(GetParam().message), std::string::npos) << cli.err;
    EXPECT_NE(cli.out.find("Done - disconnect instrument."), std::string::npos) << cli.out;
    EXPECT_EQ(receivedPages(report), imagePages(path));
}

INSTANTIATE_TEST_SUITE_P(Files, UploadDamaged, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A file with nothing to warn of is sent with --strict, without a word.
TEST(UploadStrict, SendsACleanFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("clean.mot");
    testsupport::writeFile(path, fileOf({kHeader, s2(0x020000), kEnd}));
    SimProcess sim = startSim();
    ProgramRun cli = runCli({"upload", path, "--port", sim.port, "--strict"});
    nlohmann::json report = sim.report();
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.err, "");
    EXPECT_EQ(receivedPages(report), imagePages(path));
}

// The check comes before any port: with --strict the port is not even
// opened (no port error), without it the warnings come before that error.
TEST(UploadStrict, ChecksBeforeAnyPortIsOpened)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("again.mot");
    testsupport::writeFile(path, fileOf({s2(0x020000), s2(0x020100), s2(0x020010)}));
    const std::string port = "/dev/tarnel-no-such-port";

    ProgramRun strict = runCli({"upload", path, "--port", port, "--strict"});
    EXPECT_EQ(strict.exitCode, 3) << strict.err;
    EXPECT_EQ(strict.err.find("Could not open port."), std::string::npos) << strict.err;

    ProgramRun warned = runCli({"upload", path, "--port", port});
    EXPECT_EQ(warned.exitCode, 4) << warned.err;
    const auto warning = warned.err.find(path + ":3: warning: page 0x0200 comes back");
    const auto portError = warned.err.find("Could not open port.");
    ASSERT_NE(warning, std::string::npos) << warned.err;
    ASSERT_NE(portError, std::string::npos) << warned.err;
    EXPECT_LT(warning, portError);
}

}  // namespace
