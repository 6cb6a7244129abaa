// The compiled resources of the Windows programs against the tables they are
// written from: every id, text, style and rectangle, the version record, the
// toolbar, the pictures and the manifest.

// The system's headers; commctrl.h needs windows.h first.
// clang-format off
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <cstdlib>
#include <string>
#include <string_view>

#include "ResourceReader.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WindowValues.h"
#include "res/Resources.h"
#include "res/StringTable.h"

namespace {

using platform::win32::widen;
using resource_reader::CProgramResources;
using resource_reader::DialogItem;
using resource_reader::Pixels;

constexpr WORD kToolbarType = 241;  // RT_TOOLBAR of the script's TOOLBAR statement

// A program named by a variable of the test run (a path of the build
// machine, which wine shows under drive Z:), or empty.
std::wstring programPath(const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    std::wstring path = widen(value);
    if (path.front() == L'/') {
        path = L"Z:" + path;
    }
    for (wchar_t& ch : path) {
        if (ch == L'/') {
            ch = L'\\';
        }
    }
    return path;
}

std::wstring fileNameOf(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

class DesktopResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_path.empty()) << "TARNEL_DESKTOP_PROGRAM names no program";
        ASSERT_NE(m_program.module(), nullptr) << "cannot load " << platform::win32::narrow(m_path);
    }

    std::wstring m_path = programPath("TARNEL_DESKTOP_PROGRAM");
    CProgramResources m_program{m_path};
};

std::wstring loadedString(HMODULE module, int id)
{
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 ? std::wstring(text, std::size_t(length)) : std::wstring();
}

TEST_F(DesktopResources, StringTableHoldsTheTablesTextsAndNothingElse)
{
    int count = 0;
    for (int id = 1; id <= 0xFFFF; ++id) {
        const std::string_view expected =
            id == res::IDR_MAINFRAME ? res::documentString() : res::loadString(id);
        EXPECT_EQ(loadedString(m_program.module(), id), widen(std::string(expected)))
            << "string " << id;
        count += expected.empty() ? 0 : 1;
    }
    // The messages, the prompts and titles, the document string.
    EXPECT_GE(count, 25);
    EXPECT_EQ(loadedString(m_program.module(), res::IDS_PROMPT_APP_EXIT).substr(0, 7),
              L"Verl\u00E4\u00DFt");
}

TEST_F(DesktopResources, MenuIsTheTablesMenu)
{
    HMENU menu = ::LoadMenuW(m_program.module(), MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    ASSERT_NE(menu, nullptr);
    const auto popups = res::mainMenu();
    ASSERT_EQ(::GetMenuItemCount(menu), int(popups.size()));
    auto itemOf = [](HMENU owner, int position) {
        wchar_t label[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_STATE;
        info.dwTypeData = label;
        info.cch = UINT(std::size(label));
        EXPECT_TRUE(::GetMenuItemInfoW(owner, UINT(position), TRUE, &info));
        return std::pair{info, std::wstring(label)};
    };
    for (std::size_t p = 0; p < popups.size(); ++p) {
        const auto [popupInfo, popupLabel] = itemOf(menu, int(p));
        EXPECT_EQ(popupLabel, widen(std::string(popups[p].label)));
        ASSERT_NE(popupInfo.hSubMenu, nullptr) << popupLabel;
        ASSERT_EQ(::GetMenuItemCount(popupInfo.hSubMenu), int(popups[p].items.size()))
            << popupLabel;
        for (std::size_t i = 0; i < popups[p].items.size(); ++i) {
            const res::MenuItem& expected = popups[p].items[i];
            const auto [info, label] = itemOf(popupInfo.hSubMenu, int(i));
            SCOPED_TRACE(std::string(expected.label));
            if (expected.command == 0) {
                EXPECT_TRUE(info.fType & MFT_SEPARATOR);
            } else {
                EXPECT_FALSE(info.fType & MFT_SEPARATOR);
                EXPECT_EQ(info.fState, 0u) << "no item is checked, greyed or disabled";
                EXPECT_EQ(info.wID, UINT(expected.command));
                EXPECT_EQ(label, widen(std::string(expected.label)));
            }
        }
    }
    ::DestroyMenu(menu);
}

TEST_F(DesktopResources, AcceleratorsAreTheTablesAccelerators)
{
    HACCEL table = ::LoadAcceleratorsW(m_program.module(), MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    ACCEL entries[16] = {};
    const int count = ::CopyAcceleratorTableW(table, entries, int(std::size(entries)));
    const auto expected = res::accelerators();
    ASSERT_EQ(count, int(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        BYTE flags = FVIRTKEY;
        flags |= has(expected[i].modifiers, res::Modifier::Ctrl) ? FCONTROL : 0;
        flags |= has(expected[i].modifiers, res::Modifier::Shift) ? FSHIFT : 0;
        flags |= expected[i].noInvert ? FNOINVERT : 0;
        EXPECT_EQ(entries[i].fVirt & 0x7F, flags) << "entry " << i;
        EXPECT_EQ(entries[i].key, platform::win32::virtualKey(expected[i].key)) << "entry " << i;
        EXPECT_EQ(entries[i].cmd, WORD(expected[i].command)) << "entry " << i;
    }
    ::DestroyAcceleratorTable(table);
}

TEST_F(DesktopResources, ToolbarIsTheTablesToolbar)
{
    const auto bytes = m_program.find(MAKEINTRESOURCEW(kToolbarType), res::IDR_MAINFRAME);
    const auto buttons = res::toolbar();
    ASSERT_EQ(bytes.size(), 8 + 2 * buttons.size());
    auto word = [&bytes](std::size_t i) { return WORD(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    EXPECT_EQ(word(0), 1);  // version
    EXPECT_EQ(word(1), res::kToolbarImageSize);
    EXPECT_EQ(word(2), res::kToolbarImageSize);
    ASSERT_EQ(word(3), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(word(4 + i), WORD(buttons[i].command)) << "slot " << i;
    }
}

// The Win32 window styles a control of the tables has.
DWORD styleOf(const res::DialogControl& c)
{
    auto has = [&c](unsigned style) { return (c.style & style) != 0; };
    DWORD style = WS_CHILD;
    style |= has(res::STYLE_VISIBLE) ? WS_VISIBLE : 0;
    style |= has(res::STYLE_BORDER) ? WS_BORDER : 0;
    style |= has(res::STYLE_TABSTOP) ? WS_TABSTOP : 0;
    style |= has(res::STYLE_GROUP) ? WS_GROUP : 0;
    style |= has(res::STYLE_VSCROLL) ? WS_VSCROLL : 0;
    switch (c.kind) {
        case res::ControlKind::Static:
            style |= has(res::STYLE_CENTER) ? SS_CENTER : SS_LEFT;
            style |= has(res::STYLE_CENTERIMAGE) ? SS_CENTERIMAGE : 0;
            style |= has(res::STYLE_NOPREFIX) ? SS_NOPREFIX : 0;
            break;
        case res::ControlKind::Picture:
            style |= SS_BITMAP;
            break;
        case res::ControlKind::Icon:
            style |= SS_ICON;
            break;
        case res::ControlKind::Edit:
            style |= ES_LEFT | (has(res::STYLE_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
            break;
        case res::ControlKind::ComboBox:
            style |= has(res::STYLE_DROPDOWN) ? CBS_DROPDOWN : 0;
            style |= has(res::STYLE_SORT) ? CBS_SORT : 0;
            break;
        case res::ControlKind::Button:
            style |= has(res::STYLE_DEFPUSHBUTTON) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        case res::ControlKind::Progress:
            break;
    }
    return style;
}

// A control's class: a system class by its number (as the system's resource
// compiler writes it) or by its name (as windres does), a common control by
// its name.
void expectClass(const DialogItem& item, res::ControlKind kind)
{
    auto expectSystemClass = [&item](int number, const wchar_t* name) {
        if (item.windowClass.number.has_value()) {
            EXPECT_EQ(item.windowClass.number, number);
        } else {
            EXPECT_EQ(::lstrcmpiW(item.windowClass.text.c_str(), name), 0)
                << platform::win32::narrow(item.windowClass.text) << " is not " << number;
        }
    };
    switch (kind) {
        case res::ControlKind::Static:
        case res::ControlKind::Picture:
        case res::ControlKind::Icon:
            expectSystemClass(0x0082, L"Static");
            break;
        case res::ControlKind::Edit:
            expectSystemClass(0x0081, L"Edit");
            break;
        case res::ControlKind::Button:
            expectSystemClass(0x0080, L"Button");
            break;
        case res::ControlKind::ComboBox:
            expectSystemClass(0x0085, L"ComboBox");
            break;
        case res::ControlKind::Progress:
            EXPECT_FALSE(item.windowClass.number.has_value());
            EXPECT_EQ(::lstrcmpiW(item.windowClass.text.c_str(), PROGRESS_CLASSW), 0)
                << platform::win32::narrow(item.windowClass.text);
            break;
    }
}

void expectDialog(const CProgramResources& program, const res::DialogTemplate& table, bool extended)
{
    SCOPED_TRACE("dialog " + std::to_string(table.id));
    const auto bytes = program.find(RT_DIALOG, table.id);
    ASSERT_FALSE(bytes.empty());
    // The tool's resources are in English (United Kingdom), German texts included.
    EXPECT_NE(::FindResourceExW(program.module(), RT_DIALOG, MAKEINTRESOURCEW(table.id),
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK)),
              nullptr);
    const resource_reader::Dialog d = resource_reader::parseDialog(bytes);
    EXPECT_EQ(d.extended, extended);

    DWORD style = DS_SETFONT;
    style |= has(table.style, res::DialogStyle::Child) ? WS_CHILD : 0;
    style |= has(table.style, res::DialogStyle::Popup) ? WS_POPUP : 0;
    style |= has(table.style, res::DialogStyle::Caption) ? WS_CAPTION : 0;
    style |= has(table.style, res::DialogStyle::SystemMenu) ? WS_SYSMENU : 0;
    style |= has(table.style, res::DialogStyle::ModalFrame) ? DS_MODALFRAME : 0;
    EXPECT_EQ(d.style, style);
    EXPECT_EQ(d.exStyle, 0u);
    EXPECT_EQ(d.x, table.x);
    EXPECT_EQ(d.y, table.y);
    EXPECT_EQ(d.width, table.width);
    EXPECT_EQ(d.height, table.height);
    EXPECT_FALSE(d.menu.number.has_value() || !d.menu.text.empty());
    EXPECT_FALSE(d.windowClass.number.has_value() || !d.windowClass.text.empty());
    EXPECT_EQ(d.caption, widen(std::string(table.caption)));
    EXPECT_EQ(d.fontFace, widen(std::string(table.fontFace)));
    EXPECT_EQ(d.pointSize, table.fontPointSize);
    if (extended) {
        EXPECT_EQ(d.weight, 0);
        EXPECT_EQ(d.italic, 0);
        EXPECT_EQ(d.charSet, DEFAULT_CHARSET);
    }

    ASSERT_EQ(d.items.size(), table.controls.size());
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const res::DialogControl& c = table.controls[i];
        const DialogItem& item = d.items[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(c.id) + ")");
        // A plain template holds a control's id as a WORD: -1 is 0xFFFF there.
        EXPECT_EQ(item.id, extended ? std::uint32_t(c.id) : std::uint32_t(WORD(c.id)));
        expectClass(item, c.kind);
        if (c.kind == res::ControlKind::Picture || c.kind == res::ControlKind::Icon) {
            EXPECT_EQ(item.text.number, c.imageId);
        } else {
            EXPECT_FALSE(item.text.number.has_value());
            EXPECT_EQ(item.text.text, widen(std::string(c.text)));
        }
        EXPECT_EQ(item.style, styleOf(c));
        EXPECT_EQ(item.exStyle,
                  (c.style & res::STYLE_EX_TRANSPARENT) ? DWORD(WS_EX_TRANSPARENT) : 0u);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.width, c.width);
        EXPECT_EQ(item.height, c.height);
    }
}

TEST_F(DesktopResources, DialogTemplatesAreTheTablesTemplates)
{
    // The About box is a plain template, the upload form an extended one.
    expectDialog(m_program, res::aboutBox(), false);
    expectDialog(m_program, res::uploadForm(), true);
}

std::wstring versionValue(const std::vector<BYTE>& block, const std::wstring& key)
{
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) {
        return {};
    }
    // The length counts the terminating NUL.
    std::wstring text(static_cast<const wchar_t*>(value), length);
    return text.substr(0, text.find(L'\0'));
}

std::vector<BYTE> versionBlock(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        block.clear();
    }
    return block;
}

// The version record as the tables give it; `fileName` is the program's
// file where it is not the one the record names.
void expectVersionRecord(const std::wstring& path, const std::wstring& fileName)
{
    const std::vector<BYTE> block = versionBlock(path);
    ASSERT_FALSE(block.empty());
    const res::VersionRecord& record = res::versionRecord();

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    auto ms = [](const std::array<int, 4>& v) { return DWORD(v[0] << 16 | v[1]); };
    auto ls = [](const std::array<int, 4>& v) { return DWORD(v[2] << 16 | v[3]); };
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, ms(record.fileVersion));
    EXPECT_EQ(fixed->dwFileVersionLS, ls(record.fileVersion));
    EXPECT_EQ(fixed->dwProductVersionMS, ms(record.productVersion));
    EXPECT_EQ(fixed->dwProductVersionLS, ls(record.productVersion));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));

    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], record.language);
    EXPECT_EQ(translation[1], record.codePage);

    const std::wstring prefix =
        L"\\StringFileInfo\\" + widen(std::string(record.stringBlock)) + L"\\";
    for (const res::VersionEntry& entry : record.strings) {
        const std::wstring key = widen(std::string(entry.key));
        std::wstring expected = widen(std::string(entry.value));
        if (key == L"OriginalFilename" && !fileName.empty()) {
            expected = fileName;
        }
        EXPECT_EQ(versionValue(block, prefix + key), expected) << entry.key;
    }
}

TEST_F(DesktopResources, VersionRecordIsTheTablesRecord)
{
    expectVersionRecord(m_path, {});
}

void expectManifest(const CProgramResources& program)
{
    const auto bytes = program.find(RT_MANIFEST, 1);  // the one a process is started with
    ASSERT_FALSE(bytes.empty());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string_view::npos);
    EXPECT_NE(text.find(">PerMonitorV2, PerMonitor<"), std::string_view::npos);
    EXPECT_NE(text.find(">true/pm<"), std::string_view::npos);
}

// The system reads the manifest as the program starts (a manifest it cannot
// read stops the start): made into an activation context here, it must
// load, and within it comctl32.dll is the side-by-side assembly of the common
// controls 6. (Its DllGetVersion says 5.81 under wine, 6.x on Windows: the
// assembly's folder tells on both.)
void expectCommonControls6(const std::wstring& path)
{
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = ::CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest is refused: " << ::GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(::ActivateActCtx(context, &cookie));
    HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t loaded[MAX_PATH] = {};
    ::GetModuleFileNameW(controls, loaded, MAX_PATH);
    ::CharLowerW(loaded);
    const std::wstring file = loaded;
    EXPECT_NE(file.find(L"\\winsxs\\"), std::wstring::npos) << platform::win32::narrow(file);
    EXPECT_NE(file.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << platform::win32::narrow(file);
    ::FreeLibrary(controls);
    ::DeactivateActCtx(0, cookie);
    ::ReleaseActCtx(context);
}

TEST_F(DesktopResources, ManifestAsksForCommonControls6AndPerMonitorDpi)
{
    expectManifest(m_program);
    expectCommonControls6(m_path);
}

// Pixels of a compiled picture against the tables' XPM; transparent XPM
// pixels are `clear` in a bitmap, masked in an icon.
void expectPixels(const Pixels& compiled, const Pixels& xpm, bool masked, std::uint32_t clear)
{
    ASSERT_EQ(compiled.width, xpm.width);
    ASSERT_EQ(compiled.height, xpm.height);
    int wrong = 0;
    for (std::size_t i = 0; i < xpm.rgb.size(); ++i) {
        if (masked) {
            wrong += compiled.transparent[i] != xpm.transparent[i] ? 1 : 0;
            wrong += !xpm.transparent[i] && compiled.rgb[i] != xpm.rgb[i] ? 1 : 0;
        } else {
            wrong += compiled.rgb[i] != (xpm.transparent[i] ? clear : xpm.rgb[i]) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from the XPM";
}

TEST_F(DesktopResources, BitmapsAreTheTablesPictures)
{
    const Pixels strip =
        resource_reader::parseDib(m_program.find(RT_BITMAP, res::IDR_MAINFRAME), false);
    EXPECT_EQ(strip.bitsPerPixel, 4);
    EXPECT_EQ(strip.width, 4 * res::kToolbarImageSize);
    // The strip's clear pixels are the button face the toolbar maps.
    expectPixels(strip, resource_reader::parseXpm(res::toolbarPicture()), false, 0xC0C0C0);

    const Pixels banner =
        resource_reader::parseDib(m_program.find(RT_BITMAP, res::IDB_BANNER), false);
    EXPECT_EQ(banner.bitsPerPixel, 24);
    EXPECT_EQ(banner.width, 250);
    EXPECT_EQ(banner.height, 31);
    expectPixels(banner, resource_reader::parseXpm(res::bannerPicture()), false, 0);
}

// The icon group: 32 x 32 and 16 x 16 in 16 colours, each as the tables'
// XPM draws it.
void expectIcon(const CProgramResources& program)
{
    const auto group = program.find(RT_GROUP_ICON, res::IDR_MAINFRAME);
    ASSERT_GE(group.size(), 6u);
    auto word = [&group](std::size_t at) { return WORD(group[at] | group[at + 1] << 8); };
    ASSERT_EQ(word(2), 1);  // icons
    ASSERT_EQ(word(4), 2);
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::size_t entry = 6 + 14 * i;
        const int size = group[entry] == 0 ? 256 : group[entry];
        SCOPED_TRACE("icon " + std::to_string(size));
        EXPECT_EQ(group[entry + 2], 16);  // colours
        EXPECT_EQ(word(entry + 6), 4);    // bits a pixel
        const Pixels image =
            resource_reader::parseDib(program.find(RT_ICON, word(entry + 12)), true);
        const Pixels& xpm =
            resource_reader::parseXpm(size == 32 ? res::iconPicture32() : res::iconPicture16());
        EXPECT_EQ(image.bitsPerPixel, 4);
        expectPixels(image, xpm, true, 0);
    }
    EXPECT_EQ(group[6], 32);
    EXPECT_EQ(group[6 + 14], 16);
}

TEST_F(DesktopResources, IconIsTheTablesPicture)
{
    expectIcon(m_program);
    HICON icon = ::LoadIconW(m_program.module(), MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    EXPECT_NE(icon, nullptr);
}

// The command-line tool carries the icon, the version record naming its own
// file and the manifest, and nothing of the windows.
TEST(CommandLineResources, IconVersionRecordAndManifestOnly)
{
    const std::wstring path = programPath("TARNEL_CLI_PROGRAM");
    if (path.empty()) {
        GTEST_SKIP() << "no tarnel-cli.exe in this build";
    }
    CProgramResources program(path);
    ASSERT_NE(program.module(), nullptr);
    expectIcon(program);
    expectVersionRecord(path, fileNameOf(path));
    expectManifest(program);
    expectCommonControls6(path);
    EXPECT_TRUE(program.find(RT_MENU, res::IDR_MAINFRAME).empty());
    EXPECT_TRUE(program.find(RT_DIALOG, res::IDD_TARNEL_FORM).empty());
    EXPECT_TRUE(program.find(RT_BITMAP, res::IDB_BANNER).empty());
    EXPECT_EQ(loadedString(program.module(), res::IDS_ERROR_CAPTION), L"");
}

}  // namespace
