// A firmware file whose Windows name holds a surrogate without its other
// half: read by its name as the command line holds it, and shown in JSON
// with U+FFFD and the bytes that name it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>

#include "cli/JsonText.h"
#include "cli/firmware/FirmwareSummary.h"
#include "platform/win32/ErrorText.h"

namespace {

TEST(ForeignName, AFileWithALoneSurrogateIsReadAndShown)
{
    wchar_t folder[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, folder), 0u);
    const std::wstring name = std::wstring(folder) + L"tarnel-fw-" + wchar_t(0xD800) + L"-" +
                              std::to_wstring(GetCurrentProcessId()) + L".mot";
    std::FILE* file = _wfopen(name.c_str(), L"wb");
    if (file == nullptr) {
        GTEST_SKIP() << "this system makes no file of such a name";
    }
    const std::string record = "S20801000001020304EC\r\n";
    ASSERT_EQ(std::fwrite(record.data(), 1, record.size(), file), record.size());
    std::fclose(file);

    const std::string path = platform::win32::narrow(name);
    const cli::FirmwareSummary summary = cli::readFirmware(path);
    _wremove(name.c_str());
    ASSERT_TRUE(summary.ok()) << summary.error << " " << summary.errorDetail;
    EXPECT_EQ(summary.s2Records, 1);
    const nlohmann::json json = nlohmann::json::parse(cli::jsonText(cli::fileJsonOf(summary)));
    EXPECT_NE(json["file"].get<std::string>().find("tarnel-fw-\xEF\xBF\xBD-"), std::string::npos)
        << json;
    ASSERT_TRUE(json.contains("pathBytes")) << json;
    EXPECT_NE(json["pathBytes"].get<std::string>().find("2D66772DEDA0802D"), std::string::npos)
        << json;
}

}  // namespace
