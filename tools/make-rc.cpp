// Writes the Windows resource script of the tool from its resource tables
// (res/Resources.h, res/StringTable.h), so that the script and the tables the
// other window layers use cannot drift. windres compiles the script.
//
// Usage: make-rc [--desktop] [--file-name <exe name>] <pictures dir> <manifest> <output .rc>
//
// With --desktop the whole script: menu, accelerators, toolbar, both dialog
// templates, string table, icon, bitmaps, version record and manifest.
// Without it (the command-line tool) the icon, the version record and the
// manifest. --file-name gives the version record's OriginalFilename when the
// program is not the one the record names.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "res/Resources.h"
#include "res/StringTable.h"

namespace {

using platform::ControlKind;

// A string literal of the script: UTF-8 (the script says so with its code
// page), with the escapes the resource compiler knows.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char ch : text) {
        switch (ch) {
            case '"':
                out += "\"\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += ch;
        }
    }
    return out + '"';
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : " | ") + part;
    }
    return out.empty() ? "0" : out;
}

void menu(std::ostream& out)
{
    out << res::IDR_MAINFRAME << " MENU\nBEGIN\n";
    for (const res::MenuPopup& popup : res::mainMenu()) {
        out << "    POPUP " << quoted(popup.label) << "\n    BEGIN\n";
        for (const res::MenuItem& item : popup.items) {
            if (item.command == 0) {
                out << "        MENUITEM SEPARATOR\n";
            } else {
                out << "        MENUITEM " << quoted(item.label) << ", " << item.command << '\n';
            }
        }
        out << "    END\n";
    }
    out << "END\n\n";
}

void accelerators(std::ostream& out)
{
    out << res::IDR_MAINFRAME << " ACCELERATORS\nBEGIN\n";
    for (const res::Accelerator& a : res::accelerators()) {
        std::string flags = "VIRTKEY";
        if (has(a.modifiers, res::Modifier::Ctrl)) {
            flags += ", CONTROL";
        }
        if (has(a.modifiers, res::Modifier::Shift)) {
            flags += ", SHIFT";
        }
        if (a.noInvert) {
            flags += ", NOINVERT";
        }
        out << "    " << static_cast<int>(a.key) << ", " << a.command << ", " << flags << '\n';
    }
    out << "END\n\n";
}

// The toolbar record as the framework reads it (type 241): WORDs version 1,
// image width and height, slot count, then each slot's command (0 for a
// separator). Written as raw data: windres's own TOOLBAR statement lays the
// record out in DWORDs, without the version.
constexpr int kToolbarResourceType = 241;

void toolbar(std::ostream& out)
{
    const auto buttons = res::toolbar();
    out << res::IDR_MAINFRAME << ' ' << kToolbarResourceType << "\nBEGIN\n    1, "
        << res::kToolbarImageSize << ", " << res::kToolbarImageSize << ", " << buttons.size();
    for (const res::ToolbarButton& button : buttons) {
        out << ", " << button.command;
    }
    out << "\nEND\n\n";
}

// The window class and styles of a control. The resource compiler adds
// WS_CHILD and WS_VISIBLE to every CONTROL; a hidden one says NOT WS_VISIBLE.
struct Win32Control {
    std::string windowClass;
    std::vector<std::string> styles;
    std::vector<std::string> exStyles;
};

Win32Control win32Control(const res::DialogControl& c)
{
    Win32Control w;
    auto has = [&c](unsigned style) { return (c.style & style) != 0; };
    switch (c.kind) {
        case ControlKind::Static:
            w.windowClass = "Static";
            if (has(res::STYLE_CENTER)) {
                w.styles.push_back("SS_CENTER");
            } else if (has(res::STYLE_LEFT)) {
                w.styles.push_back("SS_LEFT");
            }
            if (has(res::STYLE_CENTERIMAGE)) {
                w.styles.push_back("SS_CENTERIMAGE");
            }
            if (has(res::STYLE_NOPREFIX)) {
                w.styles.push_back("SS_NOPREFIX");
            }
            break;
        case ControlKind::Picture:
            w.windowClass = "Static";
            w.styles.push_back("SS_BITMAP");
            break;
        case ControlKind::Icon:
            w.windowClass = "Static";
            w.styles.push_back("SS_ICON");
            break;
        case ControlKind::Edit:
            w.windowClass = "Edit";
            w.styles.push_back("ES_LEFT");
            if (has(res::STYLE_AUTOHSCROLL)) {
                w.styles.push_back("ES_AUTOHSCROLL");
            }
            break;
        case ControlKind::Progress:
            w.windowClass = "msctls_progress32";
            break;
        case ControlKind::ComboBox:
            w.windowClass = "ComboBox";
            if (has(res::STYLE_DROPDOWN)) {
                w.styles.push_back("CBS_DROPDOWN");
            }
            if (has(res::STYLE_SORT)) {
                w.styles.push_back("CBS_SORT");
            }
            break;
        case ControlKind::Button:
            w.windowClass = "Button";
            w.styles.push_back(has(res::STYLE_DEFPUSHBUTTON) ? "BS_DEFPUSHBUTTON"
                                                             : "BS_PUSHBUTTON");
            break;
    }
    if (!has(res::STYLE_VISIBLE)) {
        w.styles.push_back("NOT WS_VISIBLE");
    }
    if (has(res::STYLE_BORDER)) {
        w.styles.push_back("WS_BORDER");
    }
    if (has(res::STYLE_VSCROLL)) {
        w.styles.push_back("WS_VSCROLL");
    }
    if (has(res::STYLE_GROUP)) {
        w.styles.push_back("WS_GROUP");
    }
    if (has(res::STYLE_TABSTOP)) {
        w.styles.push_back("WS_TABSTOP");
    }
    if (has(res::STYLE_EX_TRANSPARENT)) {
        w.exStyles.push_back("WS_EX_TRANSPARENT");
    }
    return w;
}

// A template whose controls carry extended styles must be an extended one
// (DIALOGEX); the others are plain templates.
bool needsExtendedTemplate(const res::DialogTemplate& d)
{
    for (const res::DialogControl& c : d.controls) {
        if (c.style & res::STYLE_EX_TRANSPARENT) {
            return true;
        }
    }
    return false;
}

void dialog(std::ostream& out, const res::DialogTemplate& d)
{
    const bool extended = needsExtendedTemplate(d);
    out << d.id << (extended ? " DIALOGEX " : " DIALOG ") << d.x << ", " << d.y << ", " << d.width
        << ", " << d.height << '\n';
    std::vector<std::string> styles;
    if (has(d.style, res::DialogStyle::ModalFrame)) {
        styles.push_back("DS_MODALFRAME");
    }
    if (has(d.style, res::DialogStyle::Child)) {
        styles.push_back("WS_CHILD");
    }
    if (has(d.style, res::DialogStyle::Popup)) {
        styles.push_back("WS_POPUP");
    }
    if (has(d.style, res::DialogStyle::Caption)) {
        styles.push_back("WS_CAPTION");
    }
    if (has(d.style, res::DialogStyle::SystemMenu)) {
        styles.push_back("WS_SYSMENU");
    }
    out << "STYLE " << joined(styles) << '\n';
    if (!d.caption.empty()) {
        out << "CAPTION " << quoted(d.caption) << '\n';
    }
    // The extended template also names weight, italic and character set:
    // normal, upright, the default set.
    out << "FONT " << d.fontPointSize << ", " << quoted(d.fontFace)
        << (extended ? ", 0, 0, 0x1" : "") << "\nBEGIN\n";
    for (const res::DialogControl& c : d.controls) {
        const Win32Control w = win32Control(c);
        // A picture's text is the number of the bitmap or icon it shows.
        const std::string text = c.kind == ControlKind::Picture || c.kind == ControlKind::Icon
                                     ? std::to_string(c.imageId)
                                     : quoted(c.text);
        out << "    CONTROL " << text << ", " << c.id << ", " << quoted(w.windowClass) << ", "
            << joined(w.styles) << ", " << c.x << ", " << c.y << ", " << c.width << ", "
            << c.height;
        if (extended && !w.exStyles.empty()) {
            out << ", " << joined(w.exStyles);
        }
        out << '\n';
    }
    out << "END\n\n";
}

void strings(std::ostream& out)
{
    out << "STRINGTABLE\nBEGIN\n";
    out << "    " << res::IDR_MAINFRAME << ", " << quoted(res::documentString()) << '\n';
    for (int id = 1; id <= 0xFFFF; ++id) {
        if (id == res::IDR_MAINFRAME) {
            continue;
        }
        if (std::string_view text = res::loadString(id); !text.empty()) {
            out << "    " << id << ", " << quoted(text) << '\n';
        }
    }
    out << "END\n\n";
}

std::string versionNumbers(const std::array<int, 4>& v)
{
    return std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
           std::to_string(v[3]);
}

void version(std::ostream& out, const std::string& fileName)
{
    const res::VersionRecord& record = res::versionRecord();
    out << "1 VERSIONINFO\n"
        << "FILEVERSION " << versionNumbers(record.fileVersion) << '\n'
        << "PRODUCTVERSION " << versionNumbers(record.productVersion) << '\n'
        << "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK\n"
        << "FILEFLAGS 0\n"
        << "FILEOS VOS__WINDOWS32\n"
        << "FILETYPE VFT_APP\n"
        << "FILESUBTYPE VFT2_UNKNOWN\n"
        << "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n        BLOCK "
        << quoted(record.stringBlock) << "\n        BEGIN\n";
    for (const res::VersionEntry& entry : record.strings) {
        std::string_view value = entry.value;
        if (entry.key == "OriginalFilename" && !fileName.empty()) {
            value = fileName;
        }
        out << "            VALUE " << quoted(entry.key) << ", " << quoted(value) << '\n';
    }
    char translation[32];
    std::snprintf(translation, sizeof translation, "0x%04x, %d", record.language, record.codePage);
    out << "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n"
        << "        VALUE \"Translation\", " << translation << "\n    END\nEND\n\n";
}

}  // namespace

int main(int argc, char** argv)
{
    bool desktop = false;
    std::string fileName;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--desktop") {
            desktop = true;
        } else if (arg == "--file-name" && i + 1 < argc) {
            fileName = argv[++i];
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.size() != 3) {
        std::cerr << "usage: make-rc [--desktop] [--file-name <exe name>] <pictures dir> "
                     "<manifest> <output .rc>\n";
        return 2;
    }
    const std::string& pictures = paths[0];
    const std::string& manifest = paths[1];

    std::ostringstream out;
    // The first line names the program's first home: the script stays byte
    // for byte what it was.
    out << "// Written by res/tools/make-rc from the resource tables; edit the tables.\n"
        << "#include <windows.h>\n#include <commctrl.h>\n\n"
        << "#pragma code_page(65001)\n"
        << "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_UK\n\n"
        << res::IDR_MAINFRAME << " ICON " << quoted(pictures + "/tarnel.ico") << "\n\n";
    if (desktop) {
        out << res::IDR_MAINFRAME << " BITMAP " << quoted(pictures + "/toolbar.bmp") << '\n'
            << res::IDB_BANNER << " BITMAP " << quoted(pictures + "/banner.bmp") << "\n\n";
        menu(out);
        accelerators(out);
        toolbar(out);
        dialog(out, res::aboutBox());
        dialog(out, res::uploadForm());
        strings(out);
    }
    version(out, fileName);
    out << "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST " << quoted(manifest) << '\n';

    std::ofstream file(paths[2], std::ios::binary);
    file << out.str();
    if (!file) {
        std::cerr << "make-rc: cannot write " << paths[2] << '\n';
        return 1;
    }
    return 0;
}
