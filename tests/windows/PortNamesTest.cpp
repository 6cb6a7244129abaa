#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/Environment.h"
#include "transport/PortNames.h"

namespace {

using testsupport::CScopedEnvironment;

struct NameCase {
    const char* name;
    const char* path;  // empty: refused
    const char* refusal = "is neither a port name";
};

class PortNamesWin32 : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNamesWin32, MapsName)
{
    const CScopedEnvironment unset({{"TARNEL_COM3", std::nullopt}, {"TARNEL_COM10", std::nullopt}});
    std::string error;
    const std::string path = transport::resolvePortName(GetParam().name, &error);
    EXPECT_EQ(path, GetParam().path);
    if (path.empty()) {
        EXPECT_NE(error.find(GetParam().refusal), std::string::npos) << error;
        EXPECT_NE(error.find(GetParam().name), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, PortNamesWin32,
    ::testing::Values(
        NameCase{"COM1", "\\\\.\\COM1"}, NameCase{"COM3", "\\\\.\\COM3"},
        NameCase{"COM10", "\\\\.\\COM10"}, NameCase{"COM256", "\\\\.\\COM256"},
        NameCase{"\\\\.\\COM7", "\\\\.\\COM7"}, NameCase{"COM11", "\\\\.\\COM11"},
        NameCase{"C:/ports/line", "C:/ports/line"}, NameCase{"com3", ""}, NameCase{"ttyUSB0", ""},
        // COM and no number from 1 without leading zeros: never a device.
        NameCase{"COM0", "", "is no port name (COM1, COM2, ...: COM and a number"},
        NameCase{"COM03", "", "is no port name"}, NameCase{"COM", "", "is no port name"},
        NameCase{"COM1x", "", "is no port name"}, NameCase{"\\\\.\\COM0", "", "is no port name"},
        NameCase{"\\\\.\\COM01", "", "is no port name"}));

TEST(PortNamesWin32Environment, VariableNamesThePort)
{
    const CScopedEnvironment com3("TARNEL_COM3", "\\\\.\\COM42");
    EXPECT_EQ(transport::resolvePortName("COM3"), "\\\\.\\COM42");
    const CScopedEnvironment empty("TARNEL_COM3", "");
    EXPECT_EQ(transport::resolvePortName("COM3"), "\\\\.\\COM3");
}

TEST(PortNamesWin32Environment, EmptyNameIsRefused)
{
    std::string error;
    EXPECT_EQ(transport::resolvePortName("", &error), "");
    EXPECT_EQ(error, "no port name given");
}

TEST(PortNamesWin32Environment, ListsTenPortsAndWhyNoneOpens)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / "tarnel-no-ports").string();
    const CScopedEnvironment ports(testsupport::unopenablePorts(folder));
    const auto list = transport::listPorts();
    ASSERT_EQ(list.size(), 10u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, "COM" + std::to_string(i + 1));
        EXPECT_EQ(list[i].path, testsupport::unopenablePort(folder, static_cast<int>(i + 1)));
        EXPECT_FALSE(list[i].openable);
        EXPECT_NE(list[i].reason.find("no such device"), std::string::npos) << list[i].reason;
    }
}

}  // namespace
