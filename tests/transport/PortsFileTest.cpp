#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/DeviceFolder.h"
#include "tests/support/PtyPair.h"
#include "transport/PortNames.h"
#include "transport/PortsFile.h"

namespace {

using testsupport::CDeviceFolder;
using testsupport::CScopedEnvironment;
using transport::PortSource;

constexpr const char* kAdapterA = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
constexpr const char* kAdapterB = "usb-Prolific_PL2303_B77-if00-port0";

// Good lines, and what editors and users add: a byte order mark, a
// comment after an entry (a '#' inside a name is kept).
TEST(PortsFile, GoodLines)
{
    const struct {
        std::string text;
        std::map<int, std::string> ports;
    } cases[] = {
        {"# fixed on the line's bench\n"
         "\n"
         "COM3 = /dev/serial/by-id/usb-FTDI_FT232R_A10K2B7X-if00-port0\n"
         "  com1=ttyS0  \r\n"
         "\t# indented comment\n"
         "COM10 =usb-Prolific_PL2303_B77-if00-port0",
         {{1, "ttyS0"},
          {3, "/dev/serial/by-id/usb-FTDI_FT232R_A10K2B7X-if00-port0"},
          {10, "usb-Prolific_PL2303_B77-if00-port0"}}},
        {"\xEF\xBB\xBF"
         "COM1 = /dev/ttyS0  # on-board\n"
         "COM2 = /dev/serial/by-id/usb-A#1-if00-port0\t# a '#' in the name\n"
         "COM3=ttyUSB0 #bench 2\n"
         "# COM4 = /dev/ttyS1\n",
         {{1, "/dev/ttyS0"}, {2, "/dev/serial/by-id/usb-A#1-if00-port0"}, {3, "ttyUSB0"}}},
    };
    for (const auto& c : cases) {
        const transport::PortsFile file = transport::parsePortsFile(c.text, "ports");
        EXPECT_TRUE(file.ok()) << file.errors.front();
        EXPECT_EQ(file.ports, c.ports) << c.text;
    }
}

// Each bad line is named by file and line, and a file with one maps nothing.
TEST(PortsFile, MalformedLinesAreNamedByLine)
{
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"COM3 /dev/ttyUSB0", "expected 'COMn = device'"},
        {"COM0 = /dev/ttyUSB0", "'COM0' is no port name (COM1 to COM10)"},
        {"COM11 = /dev/ttyUSB0", "'COM11' is no port name (COM1 to COM10)"},
        {"COM3 = COM11", "not a port name"},
        {"ttyUSB0 = /dev/ttyUSB1", "'ttyUSB0' is no port name"},
        {" = /dev/ttyUSB1", "'' is no port name"},
        {"COM3 =", "COM3 has no device"},
        {"COM3 = COM4", "not a port name"},
        {"COM1 = /dev/ttyS1", "COM1 is given twice (also on line 2)"},
    };
    for (const Case& c : cases) {
        const std::string text = "# header\nCOM1 = /dev/ttyS0\n" + std::string(c.line) + "\n";
        const transport::PortsFile file = transport::parsePortsFile(text, "/cfg/ports");
        ASSERT_EQ(file.errors.size(), 1u) << c.line;
        EXPECT_EQ(file.errors[0].rfind("/cfg/ports:3: ", 0), 0u) << file.errors[0];
        EXPECT_NE(file.errors[0].find(c.says), std::string::npos) << file.errors[0];
        EXPECT_TRUE(file.ports.empty()) << c.line;
    }
}

TEST(PortsFile, PlaceFollowsXdgConfigHomeThenHome)
{
    {
        CScopedEnvironment env({{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}});
        EXPECT_EQ(transport::portsFilePath(), "/cfg/tarnel/ports");
    }
    {
        CScopedEnvironment env({{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}});
        EXPECT_EQ(transport::portsFilePath(), "/home/u/.config/tarnel/ports");
    }
    {
        CScopedEnvironment env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", std::nullopt}});
        EXPECT_EQ(transport::portsFilePath(), "");
    }
}

TEST(PortsFile, MissingFileIsNoErrorAnUnreadableOneIs)
{
    testsupport::TempDir dir;
    const transport::PortsFile missing = transport::readPortsFile(dir.file("ports"));
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.ok());

    std::filesystem::create_directory(dir.file("folder"));
    const transport::PortsFile folder = transport::readPortsFile(dir.file("folder"));
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_NE(folder.errors[0].find(dir.file("folder") + ": cannot be read"), std::string::npos)
        << folder.errors[0];
}

TEST(PortsFile, WrittenThroughATemporaryFileAndReadBack)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("config/tarnel/ports");
    const std::map<int, std::string> ports = {{2, "/dev/serial/by-id/x"}, {7, "/dev/ttyS0"}};
    std::string error;
    ASSERT_TRUE(transport::writePortsFile(transport::readPortsFile(path), {{1, "/old"}}, &error))
        << error;
    ASSERT_TRUE(transport::writePortsFile(transport::readPortsFile(path), ports, &error)) << error;
    const std::map<int, std::string> all = {
        {1, "/old"}, {2, "/dev/serial/by-id/x"}, {7, "/dev/ttyS0"}};
    EXPECT_EQ(transport::readPortsFile(path).ports, all);
    // Nothing is left beside it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("config/tarnel"))) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"ports"});

    // Where the folder cannot be made, nothing is written and the reason given.
    testsupport::writeFile(dir.file("plain"), "");
    transport::PortsFile elsewhere;
    elsewhere.path = dir.file("plain/tarnel/ports");
    EXPECT_FALSE(transport::writePortsFile(elsewhere, ports, &error));
    EXPECT_NE(error.find(dir.file("plain/tarnel")), std::string::npos) << error;
}

// Entries are added after the lines of the file, which stay as written.
TEST(PortsFile, AddedEntriesFollowTheLinesAsWritten)
{
    const std::string mine = "# bench 2\r\nCOM5 = ttyS0  # the spare\n\n# end";
    EXPECT_EQ(transport::portsFileText(mine, {{1, "/dev/serial/by-id/a"}, {3, "b"}}),
              mine + "\nCOM1 = /dev/serial/by-id/a\nCOM3 = b\n");
    const std::string fresh = transport::portsFileText("", {{2, "c"}});
    EXPECT_EQ(fresh.rfind("# COM names fixed to devices", 0), 0u) << fresh;
    EXPECT_TRUE(fresh.ends_with(".\nCOM2 = c\n")) << fresh;
}

// Two adapters with by-id links and an on-board port, as the COM names see
// them through TARNEL_COMn, the ports file and the device order.
class PortLookup : public ::testing::Test {
protected:
    PortLookup() : m_env(m_dev.environment())
    {
        m_nodeA = m_dev.addNode("ttyUSB0", m_a.slavePath());
        m_linkA = m_dev.addById(kAdapterA, "ttyUSB0");
        m_nodeB = m_dev.addNode("ttyUSB1", m_b.slavePath());
        m_linkB = m_dev.addById(kAdapterB, "ttyUSB1");
        m_onBoard = m_dev.addNode("ttyS0");
    }

    testsupport::CPtyPair m_a;
    testsupport::CPtyPair m_b;
    CDeviceFolder m_dev;
    CScopedEnvironment m_env;
    std::string m_nodeA, m_linkA, m_nodeB, m_linkB, m_onBoard;
};

TEST_F(PortLookup, EnvironmentThenPortsFileThenNthDevice)
{
    m_dev.writePortsFile("COM1 = " + m_linkB + "\nCOM2 = " + kAdapterA +
                         "\nCOM4 = usb-Unplugged_X-if00-port0\nCOM5 = ttyS0\n");
    CScopedEnvironment com6("TARNEL_COM6", "/dev/pts/99");
    struct Case {
        const char* name;
        std::optional<std::string> variable;  // TARNEL_<name>
        std::string path;
        PortSource source;
    };
    const Case cases[] = {
        {"COM1", "/dev/pts/42", "/dev/pts/42", PortSource::Environment},
        {"COM1", "", m_linkB, PortSource::PortsFile},  // empty is unset
        {"COM1", std::nullopt, m_linkB, PortSource::PortsFile},
        {"COM2", std::nullopt, m_dev.byIdDir() + "/" + kAdapterA, PortSource::PortsFile},
        {"COM3", std::nullopt, m_onBoard, PortSource::NthDevice},
        // An adapter that is away keeps its name: COM4 is no other device meanwhile.
        {"COM4", std::nullopt, m_dev.byIdDir() + "/usb-Unplugged_X-if00-port0",
         PortSource::PortsFile},
        {"COM5", std::nullopt, m_onBoard, PortSource::PortsFile},
        {"COM6", "/dev/pts/99", "/dev/pts/99", PortSource::Environment},
        {"COM7", std::nullopt, "", PortSource::None},
        {kAdapterB, std::nullopt, m_linkB, PortSource::ById},
        {"ttyUSB0", std::nullopt, m_nodeA, PortSource::DeviceName},
        {"./here", std::nullopt, "./here", PortSource::Path},
    };
    for (const Case& c : cases) {
        CScopedEnvironment variable("TARNEL_" + std::string(c.name), c.variable);
        const transport::ResolvedPort port = transport::resolvePort(c.name);
        EXPECT_EQ(port.path, c.path) << c.name;
        EXPECT_EQ(port.source, c.source) << c.name << ": " << port.error;
        EXPECT_EQ(transport::resolvePortName(c.name), c.path) << c.name;
    }
}

TEST_F(PortLookup, WithoutPortsFileCountsDevices)
{
    std::string error;
    EXPECT_EQ(transport::resolvePortName("COM1", &error), m_nodeA) << error;
    EXPECT_EQ(transport::resolvePortName("COM2", &error), m_nodeB) << error;
    EXPECT_EQ(transport::resolvePort("COM3").source, PortSource::NthDevice);
    const transport::ResolvedPort none = transport::resolvePort("COM4");
    EXPECT_EQ(none.path, "");
    EXPECT_NE(none.error.find("name its device in " + m_dev.portsFile()), std::string::npos)
        << none.error;
}

// A broken file fixes nothing and is not passed over: every COM name that
// would read it says where it is broken. Paths and by-id names still work.
TEST_F(PortLookup, MalformedPortsFileStopsComNames)
{
    m_dev.writePortsFile("COM1 = " + m_linkB + "\nCOM2 " + m_linkA + "\nCOM3 = COM1\n");
    for (const char* name : {"COM1", "COM2", "COM9"}) {
        std::string error;
        EXPECT_EQ(transport::resolvePortName(name, &error), "") << name;
        EXPECT_EQ(error, m_dev.portsFile() + ":2: expected 'COMn = device', found 'COM2 " +
                             m_linkA + "' (and 1 more in that file)");
    }
    CScopedEnvironment com2("TARNEL_COM2", m_nodeB);
    EXPECT_EQ(transport::resolvePortName("COM2"), m_nodeB);
    EXPECT_EQ(transport::resolvePortName(kAdapterA), m_linkA);
    EXPECT_EQ(transport::resolvePortName(m_nodeA), m_nodeA);
}

TEST_F(PortLookup, UnknownBareNameNamesTheByIdFolder)
{
    std::string error;
    EXPECT_EQ(transport::resolvePortName("usb-Nobody-if00-port0", &error), "");
    EXPECT_NE(error.find("a link of " + m_dev.byIdDir()), std::string::npos) << error;
}

TEST_F(PortLookup, ListingShowsSourceAndByIdName)
{
    m_dev.writePortsFile("COM2 = " + m_linkA + "\n");
    const std::vector<transport::PortListing> list = transport::listPorts();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0].path, m_nodeA);
    EXPECT_EQ(list[0].source, PortSource::NthDevice);
    EXPECT_EQ(list[0].byId, kAdapterA);
    EXPECT_EQ(list[1].path, m_linkA);
    EXPECT_EQ(list[1].source, PortSource::PortsFile);
    EXPECT_EQ(list[1].byId, kAdapterA);
    EXPECT_TRUE(list[1].openable) << list[1].reason;
    EXPECT_EQ(list[2].path, m_onBoard);
    EXPECT_EQ(list[2].byId, "");
}

}  // namespace
