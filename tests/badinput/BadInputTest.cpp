// Every kind of broken firmware file the tests and fuzzers know, through
// the three commands that read one: a clear message that names the file,
// the documented exit code, and never a crash, a signal or a hang.
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDone = 0;
constexpr int kFileError = 3;

// Runs tarnel-cli with the arguments, killed at the limit.
testsupport::ProgramRun runCli(const std::vector<std::string>& arguments,
                               std::chrono::seconds limit = 60s)
{
    std::vector<std::string> argv{TARNEL_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::runProgram(argv, {}, limit);
}

std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) {
        c = static_cast<char>(random());
    }
    return s;
}

std::string page(std::uint32_t address, std::uint8_t fill)
{
    return testsupport::writeS2Records({{address, std::vector<std::uint8_t>(256, fill)}});
}

// One kind of broken file: its name in the test's folder, how to make it,
// and what each command must end with. Uploads of files that still hold
// pages run in real time (about six seconds), so a case names them.
struct BadFile {
    const char* label;
    const char* name;
    std::function<void(const std::string& path)> make;
    int infoExit;
    int imageExit;
    int uploadExit;
    const char* message;  // in the error output of a command that fails ("" for a silent success)
    const char* infoSays = "";  // in the output of info when it reads the file
};

void PrintTo(const BadFile& f, std::ostream* os)
{
    *os << f.label;
}

auto content(std::string text)
{
    return [text](const std::string& path) { testsupport::writeFile(path, text); };
}
auto enciphered(std::string text)
{
    return [text](const std::string& path) {
        testsupport::writeFile(path, firmware::encipherText(text));
    };
}

// A socket bound at the path; the name stays when the socket is closed.
void makeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

const std::string kGood = page(0x012300, 0x5A);
const char* kNoPages = "No firmware pages to upload.";
const char* kNoColumn = "could not find column";

const BadFile kFiles[] = {
    {"WrongExtension", "fw.txt", content(kGood), kFileError, kFileError, kFileError,
     "Invalid file name"},
    {"NoExtension", "firmware", content(kGood), kFileError, kFileError, kFileError,
     "Invalid file name"},
    {"ExtensionOnlyInTheMiddle", "fw.mot.bak", content(kGood), kFileError, kFileError, kFileError,
     "Invalid file name"},
    {"Missing", "missing.mot", nullptr, kFileError, kFileError, kFileError, "Could not open file."},
    {"Directory", "folder.mot", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, kFileError,
     kFileError, kFileError, "Could not open file."},
    // Not regular files: refused before a byte is read, so a FIFO without a
    // writer does not hold the reader in its open.
    {"FifoWithoutWriter", "fifo.mot", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); },
     kFileError, kFileError, kFileError, "Could not open file. (Is a FIFO, not a regular file)"},
    {"Socket", "socket.mot", makeSocket, kFileError, kFileError, kFileError,
     "Could not open file. (Is a socket, not a regular file)"},
    {"LinkToADevice", "null.mot",
     [](const std::string& p) { [[maybe_unused]] int r = ::symlink("/dev/null", p.c_str()); },
     kFileError, kFileError, kFileError, "Could not open file. (Is a device, not a regular file)"},
    {"DanglingLink", "dangling.mot",
     [](const std::string& p) { [[maybe_unused]] int r = ::symlink("/nonexistent/x", p.c_str()); },
     kFileError, kFileError, kFileError, "Could not open file."},
    {"EmptyPlain", "empty.mot", content(""), kDone, kDone, kFileError, kNoPages},
    {"EmptyEnciphered", "empty.moc", content(""), kDone, kDone, kFileError, kNoPages},
    {"BinaryAsPlain", "binary.mot", content(randomBytes(4096, 1)), kDone, kDone, kFileError,
     kNoPages},
    {"BinaryAsEnciphered", "binary.moc", content(randomBytes(4096, 2)), kFileError, kFileError,
     kFileError, kNoColumn},
    {"PlainTextAsEnciphered", "plain.moc", content(kGood), kDone, kDone, kFileError, kNoPages},
    {"EncipheredTextAsPlain", "cipher.mot", enciphered(kGood), kDone, kDone, kFileError, kNoPages},
    {"OnlyHeaderAndEnd", "nopages.mot", content("S00600004844521B\r\nS9030000FC\r\n"), kDone, kDone,
     kFileError, kNoPages},
    {"OnlyIgnoredTypes", "s3s8.mot",
     content("S30900001000AABBCCDD00\r\nS5030001FB\r\nS804000000FB\r\nS70500000000FA\r\n"), kDone,
     kDone, kFileError, kNoPages},
    {"RecordsTooShort", "short.mot", content("S2\r\nS2060000\r\nS20\r\nS2060000000\r\n"), kDone,
     kDone, kFileError, kNoPages},
    {"NulEndsTheEncipheredText", "nul.moc",
     content(std::string("\0", 1) + firmware::encipherText(kGood)), kDone, kDone, kFileError,
     kNoPages, "reading stopped at a NUL byte on line 1"},
    {"CipherBreaksAfterSixteen", "late.moc",
     content(firmware::encipherText("S2240100000B30557A9FC4E9") + "#" +
             firmware::encipherText("0E33587DA2C7")),
     kFileError, kFileError, kFileError, kNoColumn},
    {"ShortLineStopsTheEncipheredReading", "stop.moc", enciphered("S2\r\n" + kGood), kDone, kDone,
     kFileError, kNoPages},
    {"ManyShortLines", "many.mot", content([] {
         std::string s;
         for (int i = 0; i < 200000; ++i) {
             s += "S1\r\n";
         }
         return s;
     }()),
     kDone, kDone, kFileError, kNoPages},
    {"ManyBadChecksumsWithoutPages", "sums.mot", content([] {
         std::string s;
         for (int i = 0; i < 50000; ++i) {
             s += "S1060123AABB00\r\n";
         }
         return s;
     }()),
     kDone, kDone, kFileError, kNoPages},
    {"OneLineOfAMegabyte", "long.mot", content("S1" + std::string(1 << 20, 'Z') + "\r\n"), kDone,
     kDone, kFileError, kNoPages},
    // Files that still hold pages: read with diagnostics, then uploaded.
    {"BadChecksumsAndNonHexDigits", "damaged.mot",
     content("S2240123000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F00\r\n"
             "S2240123200102030405ZZ0708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F0\r\n"),
     kDone, kDone, kDone, ""},
    {"LoneCrCutsTheEncipheredFile", "cr.moc",
     enciphered(page(0x012300, 1) + "S2\r" + page(0x012400, 2)), kDone, kDone, kDone, ""},
    // What follows the NUL stays in its stored form; here it is plain text
    // that would make a page of its own if it were cut into lines.
    {"NulInsideAnEncipheredFile", "late-nul.moc",
     content(firmware::encipherText(page(0x012300, 1)) + std::string("\0", 1) + page(0x012400, 2)),
     kDone, kDone, kDone, "", "reading stopped at a NUL byte on line 10"},
    {"NulBytesInPlainText", "nul.mot", content(std::string("S2\0\0\0\0\0\0\0\0\0\0\0\0\r\n", 16)),
     kDone, kDone, kDone, ""},
    {"RecordPastTheLastPage", "end.mot",
     content(testsupport::recordLine('2', 0xFFFFF0, 6, std::vector<std::uint8_t>(40, 0x11)) +
             "\r\n"),
     kDone, kDone, kDone, ""},
};

class BadInput : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override
    {
        m_path = m_dir.file(GetParam().name);
        if (GetParam().make) {
            GetParam().make(m_path);
        }
    }

    void expectClean(const testsupport::ProgramRun& run, int expected, const std::string& command)
    {
        SCOPED_TRACE(command);
        ASSERT_FALSE(run.hung) << "still running at the limit";
        ASSERT_EQ(run.signal, 0) << run.err;
        EXPECT_EQ(run.exitCode, expected) << run.err;
        EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
        if (run.exitCode != kDone) {
            EXPECT_NE(run.err.find(GetParam().name), std::string::npos)
                << "the message names no file: " << run.err;
            EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected: " << run.err;
        }
    }

    testsupport::TempDir m_dir;
    std::string m_path;
};

TEST_P(BadInput, InfoSaysWhatIsWrong)
{
    const testsupport::ProgramRun run = runCli({"info", m_path});
    expectClean(run, GetParam().infoExit, "info");
    if (run.exitCode == kDone) {
        EXPECT_NE(run.out.find(GetParam().name), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(GetParam().infoSays), std::string::npos) << run.out;
    }
}

TEST_P(BadInput, ImageJsonIsWholeEvenOnError)
{
    const testsupport::ProgramRun run = runCli({"image", "--json", m_path});
    expectClean(run, GetParam().imageExit, "image --json");
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out.substr(0, 200);
    EXPECT_EQ(json["file"], m_path);
    EXPECT_EQ(json["error"].is_null(), run.exitCode == kDone) << json["error"];
}

TEST_P(BadInput, UploadIntoTheSimulatorEndsAsDocumented)
{
    const testsupport::ProgramRun run = runCli({"upload", m_path, "--simulate"});
    expectClean(run, GetParam().uploadExit, "upload --simulate");
    if (run.exitCode == kDone) {
        EXPECT_NE(run.out.find("verified:"), std::string::npos) << run.out;
    } else {
        EXPECT_EQ(run.out.find("Done"), std::string::npos) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// tarnel-cli run to its end with its output dropped: the exit code and the
// peak resident memory of the child, in bytes.
struct PeakRun {
    int exitCode = -1;
    long long peakBytes = 0;
};
PeakRun runMeasured(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{TARNEL_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    PeakRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
        run.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
    }
    return run;
}

// A large file without pages (sparse: it costs no disk) is answered from
// one buffer of its size, not from that buffer and a copy.
TEST(LargeFile, WithoutPagesItIsReadIntoOneBuffer)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("large.mot");
    constexpr long long kSize = 256LL << 20;
    testsupport::writeFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"info", path}, {"upload", path, "--simulate"}}) {
        SCOPED_TRACE(command.front());
        const PeakRun run = runMeasured(command);
        EXPECT_EQ(run.exitCode, command.front() == "info" ? kDone : kFileError);
        EXPECT_GT(run.peakBytes, kSize) << "the file was not read whole";
        EXPECT_LT(run.peakBytes, kSize + kSize / 2) << "more than one buffer of the file's size";
    }
}

// The limit is what its words say: a file of exactly 2 GiB is refused as
// one of 2 GiB or more, before a byte of it is read.
TEST(LargeFile, OneOfTwoGiBIsRefusedAsTwoGiBOrLarger)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("huge.mot");
    testsupport::writeFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), 2LL << 30), 0);
    const testsupport::ProgramRun run = runCli({"info", path});
    EXPECT_EQ(run.exitCode, kFileError);
    EXPECT_EQ(run.err,
              "tarnel-cli: " + path + ": Could not open file. (file is 2 GiB or larger)\n");
}

}  // namespace
