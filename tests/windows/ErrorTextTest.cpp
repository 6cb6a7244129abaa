#include <gtest/gtest.h>
#include <windows.h>

#include "platform/Utf8Path.h"
#include "platform/win32/ErrorText.h"

namespace {

TEST(ErrorText, SystemTextHasNoLineBreakAtItsEnd)
{
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
        const std::string text = platform::win32::systemErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text, "error " + std::to_string(code)) << "no system text for " << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ') << text;
    }
}

TEST(ErrorText, CodeWithoutTextIsNamedByItsNumber)
{
    EXPECT_EQ(platform::win32::systemErrorText(0x2000FFFFu), "error 536936447");
}

TEST(ErrorText, LastErrorIsTheThreadsCode)
{
    ::SetLastError(ERROR_BUSY);
    EXPECT_EQ(platform::win32::lastSystemError(), static_cast<std::uint32_t>(ERROR_BUSY));
}

TEST(ErrorText, Utf8AndUtf16RoundTrip)
{
    // The cipher's texts carry accented letters; a file name may carry any.
    const std::string utf8 =
        "Pr\xC3\xBC"
        "fsumme \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::wstring wide = platform::win32::widen(utf8);
    ASSERT_EQ(wide.size(), 14u);  // the emoji is a surrogate pair
    EXPECT_EQ(wide[2], L'\u00FC');
    EXPECT_EQ(wide[10], L'\u20AC');
    EXPECT_EQ(platform::win32::narrow(wide), utf8);
    EXPECT_EQ(platform::win32::widen(""), L"");
    EXPECT_EQ(platform::win32::narrow(L""), "");
}

TEST(ErrorText, InvalidUtf8BecomesReplacementCharacter)
{
    const std::wstring wide = platform::win32::widen(
        "a\xFF"
        "b");
    EXPECT_EQ(wide, L"a\uFFFDb");
}

// A Windows name may hold a surrogate without its other half: it crosses
// over in its three-byte form and comes back as it was, also as a path.
TEST(ErrorText, ALoneSurrogateComesBackAsItWas)
{
    for (const std::wstring& name :
         {std::wstring(L"fw-") + wchar_t(0xD800) + L".mot", std::wstring(1, wchar_t(0xDC01)),
          std::wstring(L"a") + wchar_t(0xDBFF) + wchar_t(0xDBFF) + L"b"}) {
        const std::string utf8 = platform::win32::narrow(name);
        EXPECT_EQ(platform::win32::widen(utf8), name);
        EXPECT_EQ(platform::pathFromUtf8(utf8).wstring(), name);
        EXPECT_EQ(platform::utf8FromPath(platform::pathFromUtf8(utf8)), utf8);
    }
    EXPECT_EQ(platform::win32::narrow(std::wstring(L"fw-") + wchar_t(0xD800) + L".mot"),
              "fw-\xED\xA0\x80.mot");
}

}  // namespace
