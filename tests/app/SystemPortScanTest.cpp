#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/CSystemPortScan.h"
#include "platform/Utf8Path.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

namespace {

using testsupport::CScopedEnvironment;

// The port tooltip names the device a COM name maps to and whether it is
// there; nothing is opened. TARNEL_COM5 points at the test's own paths (the
// other names at paths where nothing is).
class SystemPortScan : public testing::Test {
protected:
    SystemPortScan() : m_ports(testsupport::unopenablePorts(m_dir.path())) {}

    std::string describeCom5(const std::string& path)
    {
        CScopedEnvironment port("TARNEL_COM5", path);
        return app::CSystemPortScan().describePort("COM5");
    }

    testsupport::TempDir m_dir;
    CScopedEnvironment m_ports;
};

TEST_F(SystemPortScan, NamesAMissingDeviceSo)
{
    const std::string path = m_dir.file("no-such-port");
    EXPECT_EQ(describeCom5(path), "COM5: " + path + " (no such device)");
}

// A device in a folder whose name is not ASCII is found by its UTF-8 name.
TEST_F(SystemPortScan, FindsADeviceByItsUtf8Name)
{
    const std::string folder = m_dir.file("Prüfstand");
    std::filesystem::create_directory(platform::pathFromUtf8(folder));
    const std::string path = folder + "/port-Ω";
    testsupport::writeFile(path, "");
    EXPECT_EQ(describeCom5(path), "COM5: " + path);
}

// Without a port that opens, the tooltip lists every name with its device,
// and for one that is there but cannot be opened says why, as `tarnel-cli
// ports` does (here a plain file: there, but no serial port).
TEST_F(SystemPortScan, WithoutAPortTellsWhyADeviceThatIsThereCannotBeOpened)
{
    const std::string path = m_dir.file("not-a-port");
    testsupport::writeFile(path, "");
    CScopedEnvironment port("TARNEL_COM5", path);
    const std::string text = app::CSystemPortScan().describeNoPort();
    EXPECT_EQ(text.rfind("No port among COM1 to COM10 could be opened.\n", 0), 0u) << text;
    const std::string com5 = "\nCOM5: " + path + " (cannot be opened: ";
    const auto at = text.find(com5);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text[at + com5.size()], ')') << "a reason: " << text;
    EXPECT_EQ(text.find(path + ": ", at + 1), std::string::npos) << "the path once: " << text;
    const std::string com4 = m_dir.file("no-such-port-4");
    EXPECT_NE(text.find("\nCOM4: " + com4 + " (no such device)"), std::string::npos) << text;
}

}  // namespace
