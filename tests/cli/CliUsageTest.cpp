// tarnel-cli's words for wrong use and its other messages: what is refused
// as a usage error (exit 2, with the usage text), how port names are read,
// and how counts and failures are worded. Fast: no instrument is reached.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/cli/CliRun.h"
#include "tests/support/FirmwareText.h"

using namespace clitest;
using testsupport::ProgramRun;

namespace {

struct UsageCase {
    std::string name;
    // "{dir}" stands for a folder of the test's own (holding "port", a file,
    // "link" to it, "one.mot" of one page and "tty2"); "{example}" for the
    // example firmware.
    std::vector<std::string> args;
    int exitCode = 0;
    std::map<std::string, std::string> env;
    std::vector<std::string> errHas;
    std::vector<std::string> outHas;
    std::vector<std::string> lacks;  // in neither
    std::string traceLacks;          // in the --trace file {dir}/trace.txt

    UsageCase(std::string caseName, std::vector<std::string> arguments, int code)
        : name(std::move(caseName)), args(std::move(arguments)), exitCode(code)
    {
    }
    UsageCase withEnv(std::map<std::string, std::string> values) const
    {
        UsageCase c = *this;
        c.env = std::move(values);
        return c;
    }
    UsageCase err(std::vector<std::string> texts) const
    {
        UsageCase c = *this;
        c.errHas = std::move(texts);
        return c;
    }
    UsageCase out(std::vector<std::string> texts) const
    {
        UsageCase c = *this;
        c.outHas = std::move(texts);
        return c;
    }
    UsageCase without(std::vector<std::string> texts) const
    {
        UsageCase c = *this;
        c.lacks = std::move(texts);
        return c;
    }
    UsageCase traceWithout(std::string text) const
    {
        UsageCase c = *this;
        c.traceLacks = std::move(text);
        return c;
    }
};
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string replaced(std::string text, const std::string& dir)
{
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"{dir}", dir}, {"{example}", exampleMot()}}) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from)) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ExitsWithItsCodeAndMessage)
{
    const UsageCase& c = GetParam();
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("port"), "");
    ASSERT_EQ(::symlink(dir.file("port").c_str(), dir.file("link").c_str()), 0);
    testsupport::writeFile(dir.file("tty2"), "");
    testsupport::writeFile(
        dir.file("one.mot"),
        testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 1)}}));
    std::vector<std::string> args;
    for (const auto& a : c.args) {
        args.push_back(replaced(a, dir.path()));
    }
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) {
        env[name] = replaced(value, dir.path());
    }
    ProgramRun cli = runCli(args, env);

    EXPECT_EQ(cli.exitCode, c.exitCode) << cli.err;
    for (const auto& text : c.errHas) {
        EXPECT_NE(cli.err.find(replaced(text, dir.path())), std::string::npos)
            << "'" << text << "' not in:\n"
            << cli.err;
    }
    for (const auto& text : c.outHas) {
        EXPECT_NE(cli.out.find(replaced(text, dir.path())), std::string::npos)
            << "'" << text << "' not in:\n"
            << cli.out;
    }
    for (const auto& text : c.lacks) {
        EXPECT_EQ((cli.out + cli.err).find(replaced(text, dir.path())), std::string::npos)
            << "'" << text << "' in:\n"
            << cli.out << cli.err;
    }
    if (!c.traceLacks.empty()) {
        const std::string trace = testsupport::readFile(dir.file("trace.txt"));
        EXPECT_FALSE(trace.empty());
        EXPECT_EQ(trace.find(c.traceLacks), std::string::npos) << trace;
    }
}

const std::string kUsage = "Usage: tarnel-cli upload [OPTIONS] FILE";
const std::string kMissing = "/dev/tarnel-no-such-port";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(
        UsageCase("UnknownCommandIsNamed", {"bogus", "x.mot"}, 2)
            .err({"tarnel-cli: unknown command 'bogus'", "Usage: tarnel-cli [OPTIONS] SUBCOMMAND"})
            .without({"A subcommand is required"}),
        UsageCase("NoPort", {"upload", "{example}"}, 2).err({"use --simulate", kUsage}),
        UsageCase("PortAndSimulator", {"upload", "{example}", "--simulate", "--port", "COM1"}, 2)
            .err({"use --simulate", kUsage}),
        UsageCase("SamePathTwice", {"upload", "{example}", "--port", kMissing, "--port", kMissing},
                  2)
            .err({"a port is named twice: " + kMissing, kUsage}),
        UsageCase("ComNameAndThePathItResolvesTo",
                  {"upload", "{example}", "--port", "COM1", "--port", "{dir}/port"}, 2)
            .withEnv({{"TARNEL_COM1", "{dir}/link"}})
            .err({"a port is named twice: COM1 and {dir}/port are both {dir}/port", kUsage}),
        UsageCase("TwoComNamesOfOneDevice",
                  {"upload", "{example}", "--port", "COM2", "--port", "COM1"}, 2)
            .withEnv({{"TARNEL_COM1", "{dir}/port"}, {"TARNEL_COM2", "{dir}/link"}})
            .err({"a port is named twice: COM2 and COM1 are both {dir}/port"}),
        UsageCase("LowerCaseComNameIsTheSame",
                  {"upload", "{example}", "--port", "com1", "--port", "COM1"}, 2)
            .err({"a port is named twice: COM1"}),
        UsageCase("LowerCaseComNameIsAccepted", {"upload", "{example}", "--port", "com1"}, 4)
            .withEnv({{"TARNEL_COM1", kMissing}})
            .err({"tarnel-cli upload: COM1: Could not open port. (" + kMissing +
                  ": no such device"}),
        UsageCase("BareNameOfNoSerialFamilyIsNoDevice", {"upload", "{example}", "--port", "tty2"},
                  4)
            .withEnv({{"TARNEL_DEV_DIR", "{dir}"}})
            .err({"'tty2' is neither a port name", "give any other device by its path"})
            .without({"{dir}/tty2"}),
        UsageCase("TraceFileThatCannotBeWritten",
                  {"upload", "{example}", "--port", "COM1", "--trace", "{dir}/none/trace.txt"}, 2)
            .err({"cannot write the trace file {dir}/none/trace.txt", kUsage}),
        UsageCase("OnePageIsOnePage", {"upload", "{dir}/one.mot", "--port", kMissing}, 4)
            .out({": connecting, 1 page to send"})
            .without({"1 pages"}),
        UsageCase("FailureSaysThePortOnce",
                  {"upload", "{example}", "--port", "COM5", "--trace", "{dir}/trace.txt"}, 4)
            .err({"tarnel-cli upload: COM5: Could not open port. (no serial device for it"})
            .without({"(COM5:"})
            .traceWithout("COM5: no serial"),
        UsageCase("HelpListsEveryExitCode", {"upload", "--help"}, 0)
            .out({"0 every port done", "2 usage error", "3 file error", "4 a port",
                  "5 an instrument", "130 interrupted"})),
    [](const auto& info) { return info.param.name; });

// A name that can never be a port is refused before a word of the upload is
// printed; COM names end at COM10, as in the ports file.
TEST(CliPortNames, NamesThatCanNeverBePortsAreUsageErrors)
{
    for (const std::string name : {"COM0", "COM01", "COM", "", "COM1x", "COM11", "com0"}) {
        SCOPED_TRACE("'" + name + "'");
        ProgramRun cli = runCli({"upload", exampleMot(), "--port", name});
        EXPECT_EQ(cli.exitCode, 2) << cli.err;
        EXPECT_EQ(cli.out, "");
        const std::string says =
            name.empty() ? "no port name given" : "'" + name + "' is no port name (COM1 to COM10)";
        EXPECT_EQ(cli.err.rfind("tarnel-cli upload: " + says + "\n", 0), 0u) << cli.err;
        EXPECT_NE(cli.err.find(kUsage), std::string::npos) << cli.err;
    }
}

}  // namespace
