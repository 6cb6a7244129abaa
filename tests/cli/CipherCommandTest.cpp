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

// A file replaced keeps its owner and group where the user may give them
// (root may: the case here), as well as its permissions.
TEST_F(CipherCommand, ForceKeepsTheOwnerOfTheReplacedFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged user may give a file another owner";
    }
    writeFile(file("out.moc"), "keep me");
    ASSERT_EQ(::chown(file("out.moc").c_str(), 65534, 65534), 0);
    ::chmod(file("out.moc").c_str(), 0604);
    ProgramRun forced = cli({"encipher", kExampleMot, file("out.moc"), "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(readFile(file("out.moc")), readFile(kExampleMoc));
    struct stat st {};
    ASSERT_EQ(::stat(file("out.moc").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// With --force a link is written through, as an editor does: the file it
// leads to gets the content (and keeps its permissions), the link stays; a
// link that leads nowhere makes the file it names.
TEST_F(CipherCommand, ForceWritesThroughALink)
{
    std::filesystem::create_directory(file("real"));
    writeFile(file("real/fw.moc"), "old");
    ::chmod(file("real/fw.moc").c_str(), 0600);
    std::filesystem::create_symlink("real/fw.moc", file("out.moc"));
    ProgramRun through = cli({"encipher", kExampleMot, file("out.moc"), "--force"});
    ASSERT_EQ(through.exitCode, 0) << through.err;
    EXPECT_TRUE(std::filesystem::is_symlink(file("out.moc")));
    EXPECT_EQ(readFile(file("real/fw.moc")), readFile(kExampleMoc));
    struct stat st {};
    ASSERT_EQ(::stat(file("real/fw.moc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(file("real")), (std::set<std::string>{"fw.moc"}));

    std::filesystem::create_symlink("real/new.mot", file("out.mot"));
    ProgramRun dangling = cli({"decipher", kExampleMoc, file("out.mot"), "--force"});
    ASSERT_EQ(dangling.exitCode, 0) << dangling.err;
    EXPECT_TRUE(std::filesystem::is_symlink(file("out.mot")));
    EXPECT_EQ(readFile(file("real/new.mot")), readFile(kExampleMot));
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"out.moc", "out.mot", "real"}));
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

const std::string kCipherHeader = "S00600004844521B";

INSTANTIATE_TEST_SUITE_P(
    Files, CipherCommandRefusal,
    ::testing::Values(
        RefusedCase{"Space", "encipher", "space.mot", kCipherHeader + "\r\nS2 0\r\n",
                    "2: column 3: a space is not one of the cipher's characters"},
        RefusedCase{"Nul", "encipher", "nul.mot",
                    kCipherHeader + "\r\n" + kCipherHeader + std::string(1, '\0'),
                    "2: column 17: a NUL byte"},
        RefusedCase{"EmptyLine", "encipher", "blank.mot",
                    kCipherHeader + "\r\n\r\n" + kCipherHeader + "\r\n",
                    "2: an empty line ends the reading of an enciphered file"},
        RefusedCase{"LoneCr", "encipher", "cr.mot", kCipherHeader + "\r" + kCipherHeader + "\r\n",
                    "1: a CR without LF"},
        RefusedCase{"StoredSpace", "decipher", "space.moc",
                    firmware::encipherText(kCipherHeader + "\r\n" + kCipherHeader) + " \r\n",
                    "2: column 17: a space"},
        RefusedCase{"StoredShortLine", "decipher", "short.moc",
                    firmware::encipherText(kCipherHeader + "\r\nS9\r\n" + kCipherHeader + "\r\n"),
                    "2: a line shorter than 6 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CipherCommand, FileNamesMustBeOfTheirKinds)
{
    writeFile(file("plain.mot"), kCipherHeader + "\r\n");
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
    // Copies beside the folder: the clone itself may lie where nobody cannot go.
    const std::string program = file("tarnel-cli");
    const std::string firmware = file("example.mot");
    std::filesystem::copy_file(TARNEL_CLI, program);
    std::filesystem::copy_file(kExampleMot, firmware);
    ::chmod(program.c_str(), 0755);
    ::chmod(firmware.c_str(), 0644);
    const std::string command =
        "'" + program + "' encipher '" + firmware + "' '" + folder + "/out.moc' 2>/dev/null";
    auto exitStatus = [&] {
        const int status = std::system(command.c_str());
        return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    };
    // The folder's mode binds a privileged user not at all: as nobody then.
    std::string status;
    if (::geteuid() == 0) {
        const std::string unreachable = testsupport::unreachableAsNobody({program, firmware});
        if (!unreachable.empty()) {
            GTEST_SKIP() << "nobody cannot reach " << unreachable
                         << ": the temporary folder lies behind a private folder";
        }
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
