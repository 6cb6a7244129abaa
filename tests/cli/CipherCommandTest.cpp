// tarnel-cli encipher and decipher as a user runs them: the files they
// write, and that a refusal or a failure leaves nothing behind.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"

using testsupport::namesIn;
using testsupport::ProgramRun;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

const std::string kExampleMot = TARNEL_EXAMPLES "/example.mot";
const std::string kExampleMoc = TARNEL_EXAMPLES "/example.moc";

ProgramRun cli(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{TARNEL_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::runProgram(argv);
}

class CipherCommand : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return m_dir.file(name); }
    testsupport::TempDir m_dir;
};

TEST_F(CipherCommand, EncipherThenDecipherGivesTheFilesBackAndTheSameImage)
{
    ProgramRun enciphered = cli({"encipher", kExampleMot, file("out.moc")});
    ASSERT_EQ(enciphered.exitCode, 0) << enciphered.err;
    EXPECT_EQ(enciphered.out + enciphered.err, "");
    EXPECT_EQ(readFile(file("out.moc")), readFile(kExampleMoc));

    ProgramRun deciphered = cli({"decipher", file("out.moc"), file("back.mot")});
    ASSERT_EQ(deciphered.exitCode, 0) << deciphered.err;
    EXPECT_EQ(readFile(file("back.mot")), readFile(kExampleMot));

    ProgramRun plainImage = cli({"image", kExampleMot, "--json"});
    ProgramRun storedImage = cli({"image", file("out.moc"), "--json"});
    ASSERT_EQ(storedImage.exitCode, 0) << storedImage.err;
    EXPECT_EQ(nlohmann::json::parse(storedImage.out)["pages"],
              nlohmann::json::parse(plainImage.out)["pages"]);
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"out.moc", "back.mot"}));
}

TEST_F(CipherCommand, LfLineEndsAreKept)
{
    const std::string plain = testsupport::writeS2Records(
        {{0x010000, std::vector<std::uint8_t>(300, 0x5A)}}, {32, "lf", "\n"});
    writeFile(file("lf.mot"), plain);
    ASSERT_EQ(cli({"encipher", file("lf.mot"), file("lf.moc")}).exitCode, 0);
    EXPECT_EQ(readFile(file("lf.moc")), firmware::encipherText(plain));
    ASSERT_EQ(cli({"decipher", file("lf.moc"), file("back.mot")}).exitCode, 0);
    EXPECT_EQ(readFile(file("back.mot")), plain);
}

// An existing output stays as it was without --force, and is replaced with
// it, keeping its permissions.
TEST_F(CipherCommand, ReplacesAnExistingFileOnlyWithForce)
{
    writeFile(file("out.moc"), "keep me");
    ProgramRun refused = cli({"encipher", kExampleMot, file("out.moc")});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find(file("out.moc") + " exists; --force replaces it"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(file("out.moc")), "keep me");

    ::chmod(file("out.moc").c_str(), 0640);
    ProgramRun forced = cli({"encipher", kExampleMot, file("out.moc"), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(readFile(file("out.moc")), readFile(kExampleMoc));
    struct stat st {};
    ASSERT_EQ(::stat(file("out.moc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file's permissions";
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"out.moc"}));
}

// A link where the output goes counts as a file there, even when it leads
// nowhere.
TEST_F(CipherCommand, ALinkInTheWayIsAnExistingFile)
{
    std::filesystem::create_symlink(file("nowhere.mot"), file("out.mot"));
    ProgramRun refused = cli({"decipher", kExampleMoc, file("out.mot")});
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    EXPECT_NE(refused.err.find("exists"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(file("nowhere.mot")));
}

struct RefusedCase {
    const char* name;
    const char* command;
    const char* fileName;
    std::string content;
    const char* message;  // after "IN:LINE: "
};
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CipherCommandRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CipherCommandRefusal, NamesFileAndLineAndWritesNothing)
{
    const RefusedCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string in = dir.file(c.fileName);
    writeFile(in, c.content);
    const std::string out = dir.file(std::string(c.command) == "encipher" ? "out.moc" : "out.mot");
    ProgramRun run = cli({c.command, in, out});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(in + ":" + c.message), std::string::npos) << run.err;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{c.fileName}));
}

const std::string kHeader = "S00600004844521B";

INSTANTIATE_TEST_SUITE_P(
    Files, CipherCommandRefusal,
    ::testing::Values(RefusedCase{"Space", "encipher", "space.mot", kHeader + "\r\nS2 0\r\n",
                                  "2: column 3: a space is not one of the cipher's characters"},
                      RefusedCase{"Nul", "encipher", "nul.mot",
                                  kHeader + "\r\n" + kHeader + std::string(1, '\0'),
                                  "2: column 17: a NUL byte"},
                      RefusedCase{"EmptyLine", "encipher", "blank.mot",
                                  kHeader + "\r\n\r\n" + kHeader + "\r\n",
                                  "2: an empty line ends the reading of an enciphered file"},
                      RefusedCase{"LoneCr", "encipher", "cr.mot", kHeader + "\r" + kHeader + "\r\n",
                                  "1: a CR without LF"},
                      RefusedCase{"StoredSpace", "decipher", "space.moc",
                                  firmware::encipherText(kHeader + "\r\n" + kHeader) + " \r\n",
                                  "2: column 17: a space"},
                      RefusedCase{"StoredShortLine", "decipher", "short.moc",
                                  firmware::encipherText(kHeader + "\r\nS9\r\n" + kHeader + "\r\n"),
                                  "2: a line shorter than 6 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CipherCommand, FileNamesMustBeOfTheirKinds)
{
    writeFile(file("plain.mot"), kHeader + "\r\n");
    EXPECT_EQ(cli({"encipher", file("plain.mot"), file("out.mot")}).exitCode, 2);
    EXPECT_EQ(cli({"encipher", file("plain.mot"), file("out.txt")}).exitCode, 2);
    EXPECT_EQ(cli({"decipher", file("plain.mot"), file("out.mot")}).exitCode, 2);
    EXPECT_EQ(cli({"encipher", kExampleMoc, file("out.moc")}).exitCode, 2);
    EXPECT_EQ(cli({"encipher", file("plain.mot")}).exitCode, 2) << "OUT is required";
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"plain.mot"}));
}

TEST_F(CipherCommand, AMissingInputIsAFileError)
{
    ProgramRun run = cli({"encipher", file("absent.mot"), file("out.moc")});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("Could not open file."), std::string::npos) << run.err;
    EXPECT_TRUE(namesIn(m_dir.path()).empty());
}

// The rename fails after the whole temporary file was written: it goes too.
TEST_F(CipherCommand, AFailedRenameLeavesNoTemporaryFile)
{
    std::filesystem::create_directory(file("out.moc"));
    writeFile(file("out.moc") + "/inside", "x");
    ProgramRun run = cli({"encipher", kExampleMot, file("out.moc"), "--force"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(file("out.moc") + ": cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"out.moc"}));
    EXPECT_EQ(namesIn(file("out.moc")), (std::set<std::string>{"inside"}));
}

// A write that fails half-way (the file size limit of the process, which
// holds for a privileged one too) leaves neither the output nor a part of it.
TEST_F(CipherCommand, AFailedWriteLeavesNothing)
{
    ASSERT_GT(readFile(kExampleMot).size(), 1024u) << "larger than the limit below";
    const std::string command = "trap '' XFSZ; ulimit -f 1; exec '" + std::string(TARNEL_CLI) +
                                "' encipher '" + kExampleMot + "' '" + file("out.moc") + "'";
    ProgramRun run = testsupport::runProgram({"/bin/sh", "-c", command});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(file("out.moc") + ": cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(namesIn(m_dir.path()).empty());
}

// A folder the user may not write in: refused, nothing made there.
TEST_F(CipherCommand, AnUnwritableFolderGetsNothing)
{
    const std::string folder = file("locked");
    std::filesystem::create_directory(folder);
    ::chmod(m_dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    const std::string command = "'" + std::string(TARNEL_CLI) + "' encipher '" + kExampleMot +
                                "' '" + folder + "/out.moc' 2>/dev/null";
    auto exitStatus = [&] {
        const int status = std::system(command.c_str());
        return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    };
    // The folder's mode binds a privileged user not at all: as nobody then.
    std::string status;
    if (::geteuid() == 0) {
        const testsupport::NobodyRun run = testsupport::runAsNobody(exitStatus);
        if (!run.gaveUpRoot) {
            GTEST_SKIP() << "could not run as nobody";
        }
        status = run.text;
    } else {
        status = exitStatus();
    }
    EXPECT_EQ(status, "3");
    EXPECT_TRUE(namesIn(folder).empty());
}

}  // namespace
