#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <windows.h>

// Reads the compiled resources of a program file, for the tests that compare
// them with the resource tables.
namespace resource_reader {

// A program file loaded as data: its resources, none of its code.
class CProgramResources {
public:
    explicit CProgramResources(const std::wstring& path);
    ~CProgramResources();
    CProgramResources(const CProgramResources&) = delete;
    CProgramResources& operator=(const CProgramResources&) = delete;

    HMODULE module() const { return m_module; }
    // The bytes of a resource, empty when the program has none such.
    std::span<const std::uint8_t> find(LPCWSTR type, int id) const;

private:
    HMODULE m_module = nullptr;
};

// A name-or-number field of a template: a number (0xFFFF then the number) or
// a text; both empty when the field is left out.
struct NameOrNumber {
    std::optional<int> number;
    std::wstring text;
};

struct DialogItem {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t id = 0;  // a WORD in a plain template
    NameOrNumber windowClass;
    NameOrNumber text;
};

struct Dialog {
    bool extended = false;  // DLGTEMPLATEEX
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    NameOrNumber menu;
    NameOrNumber windowClass;
    std::wstring caption;
    int pointSize = 0;
    int weight = 0;
    int italic = 0;
    int charSet = 0;
    std::wstring fontFace;
    std::vector<DialogItem> items;
};

// Parses a DLGTEMPLATE or DLGTEMPLATEEX; throws std::runtime_error when the
// bytes end early.
Dialog parseDialog(std::span<const std::uint8_t> bytes);

// A 4-bit or 24-bit device-independent bitmap (BITMAPINFOHEADER first), its
// pixels as 0xRRGGBB top-down; for an icon image, the AND mask too (1 =
// transparent) and the height of one half.
struct Pixels {
    int width = 0, height = 0, bitsPerPixel = 0;
    std::vector<std::uint32_t> rgb;
    std::vector<bool> transparent;
};
Pixels parseDib(std::span<const std::uint8_t> bytes, bool isIcon);

// An XPM picture as the tables give it: 0xRRGGBB top-down, transparent
// pixels (None) marked.
Pixels parseXpm(const char* const* xpm);

}  // namespace resource_reader
