// The JSON text every writer of the command line makes: a name that is not
// UTF-8 (a Latin-1 file name, a lone surrogate of a Windows name as its
// UTF-8 form carries it) becomes U+FFFD instead of ending the program, and
// its bytes are kept in hex beside it.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/JsonText.h"

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    bool utf8;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class JsonTextUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(JsonTextUtf8, TellsUtf8AsJsonTakesIt)
{
    const Utf8Case& c = GetParam();
    EXPECT_EQ(cli::isUtf8(c.text), c.utf8);
    // Whatever the bytes, the text is made, and reads back as JSON.
    std::string text;
    ASSERT_NO_THROW(text = cli::jsonText(nlohmann::json{{"file", c.text}}));
    const nlohmann::json back = nlohmann::json::parse(text);
    if (c.utf8) {
        EXPECT_EQ(back["file"], c.text);
    } else {
        EXPECT_NE(back["file"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, JsonTextUtf8,
                         ::testing::Values(Utf8Case{"Ascii", "fw.mot", true},
                                           Utf8Case{"Empty", "", true},
                                           Utf8Case{"TwoBytes", "fw-\xC3\xA9t\xC3\xA9.mot", true},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x93\x9F.mot", true},
                                           Utf8Case{"Latin1", "fw-\xE9t\xE9.mot", false},
                                           Utf8Case{"CutAtTheEnd", "fw-\xC3", false},
                                           Utf8Case{"Overlong", "\xC0\xAF", false},
                                           Utf8Case{"LoneSurrogate", "fw-\xED\xA0\x80.mot", false},
                                           Utf8Case{"PastU10FFFF", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"StrayContinuation", "\x80x", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, EveryByteThatIsNotUtf8BecomesUFFFD)
{
    EXPECT_EQ(cli::jsonText(nlohmann::json("fw-\xE9t\xE9.mot")),
              "\"fw-\xEF\xBF\xBDt\xEF\xBF\xBD.mot\"");
    EXPECT_EQ(cli::jsonText(nlohmann::ordered_json{{"a", 1}, {"b", "x"}}, 1),
              "{\n \"a\": 1,\n \"b\": \"x\"\n}");
}

TEST(JsonText, ANameThatIsNotUtf8KeepsItsBytesBesideIt)
{
    nlohmann::ordered_json object;
    cli::putName(object, "file", "/tmp/fw-\xE9t\xE9.mot", "pathBytes");
    cli::putName(object, "port", "usb-A", "portBytes");
    EXPECT_EQ(cli::jsonText(object),
              "{\"file\":\"/tmp/fw-\xEF\xBF\xBDt\xEF\xBF\xBD.mot\","
              "\"pathBytes\":\"2F746D702F66772DE974E92E6D6F74\","
              "\"port\":\"usb-A\"}");
}

}  // namespace
