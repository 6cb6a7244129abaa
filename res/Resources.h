#pragma once

#include <array>
#include <span>
#include <string_view>

#include "res/ResourceIds.h"

// The tool's user-interface resources as plain data: menu, accelerators,
// toolbar, dialog templates (positions in dialog units), document string and
// version record. The window layer builds its windows from these tables.
namespace res {

// One menu entry; command 0 is a separator. A tab separates the label from
// the accelerator text shown at the right; "&" marks the mnemonic.
struct MenuItem {
    std::string_view label;
    int command = 0;
};

struct MenuPopup {
    std::string_view label;
    std::span<const MenuItem> items;
};

std::span<const MenuPopup> mainMenu();

enum AcceleratorModifier : unsigned {
    MOD_NONE = 0,
    MOD_CTRL = 1,
    MOD_SHIFT = 2,
};

enum VirtualKey : int {
    VK_F1 = 0x70,  // letters are their upper-case character codes
};

struct Accelerator {
    int key = 0;
    unsigned modifiers = MOD_NONE;
    int command = 0;
    bool noInvert = false;  // the menu is not highlighted when it fires
};

std::span<const Accelerator> accelerators();

// A toolbar slot: command 0 is a separator. image indexes the 16 x 16
// images of the toolbar strip, left to right.
struct ToolbarButton {
    int command = 0;
    int image = -1;
};

inline constexpr int kToolbarImageSize = 16;
std::span<const ToolbarButton> toolbar();

enum class ControlKind {
    Static,   // text label
    Picture,  // static control showing the bitmap named by imageId
    Icon,     // static control showing the icon named by imageId
    Edit,
    Progress,
    ComboBox,
    Button,
};

enum ControlStyle : unsigned {
    STYLE_VISIBLE = 1u << 0,
    STYLE_BORDER = 1u << 1,
    STYLE_TABSTOP = 1u << 2,
    STYLE_GROUP = 1u << 3,
    STYLE_LEFT = 1u << 4,
    STYLE_CENTER = 1u << 5,       // text centred horizontally
    STYLE_CENTERIMAGE = 1u << 6,  // text centred vertically
    STYLE_NOPREFIX = 1u << 7,     // "&" shown literally
    STYLE_AUTOHSCROLL = 1u << 8,  // scrolls horizontally as text is typed
    STYLE_DROPDOWN = 1u << 9,     // drop-down list with an edit field
    STYLE_SORT = 1u << 10,
    STYLE_VSCROLL = 1u << 11,
    STYLE_DEFPUSHBUTTON = 1u << 12,
    STYLE_EX_TRANSPARENT = 1u << 13,
};

struct DialogControl {
    ControlKind kind = ControlKind::Static;
    int id = IDC_STATIC;
    std::string_view text;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    int imageId = 0;                          // Picture and Icon controls
};

enum DialogStyle : unsigned {
    DS_CHILD = 1u << 0,  // a form: child window without caption or border
    DS_POPUP = 1u << 1,
    DS_CAPTION = 1u << 2,
    DS_SYSMENU = 1u << 3,
    DS_MODALFRAME = 1u << 4,
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    unsigned style = 0;
    std::string_view fontFace;
    int fontPointSize = 8;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::span<const DialogControl> controls;  // template order = tab order
};

const DialogTemplate& aboutBox();
const DialogTemplate& uploadForm();

// The control of a template with the given id, or null.
const DialogControl* findControl(const DialogTemplate& dialog, int id);

// The document string of IDR_MAINFRAME: seven fields separated by newlines.
enum DocStringField : int {
    DOC_WINDOW_TITLE = 0,
    DOC_NAME,
    DOC_NEW_NAME,
    DOC_FILTER_NAME,
    DOC_FILTER_EXT,
    DOC_REG_FILE_TYPE_ID,
    DOC_REG_FILE_TYPE_NAME,
};
std::string_view documentString();
std::string_view documentStringField(DocStringField field);

struct VersionEntry {
    std::string_view key;
    std::string_view value;
};

struct VersionRecord {
    std::array<int, 4> fileVersion;
    std::array<int, 4> productVersion;
    std::string_view stringBlock;  // language and code page of the texts
    std::span<const VersionEntry> strings;
    int language = 0;
    int codePage = 0;
};

const VersionRecord& versionRecord();
// The value stored under a key of the version record, or empty.
std::string_view versionString(std::string_view key);

// The short help texts of the Help commands: for a control or command id,
// or for 0 the overview that Help Topics shows. Empty for ids without one.
std::string_view helpText(int id);
inline constexpr std::string_view kHelpCaption = "Tarnel Help";

// The pictures, as XPM images (arrays of C strings) drawn by
// res/tools/make-pictures: toolbar strip 64 x 16, icons 32 x 32 and 16 x 16,
// banner 250 x 31.
const char* const* toolbarPicture();
const char* const* iconPicture32();
const char* const* iconPicture16();
const char* const* bannerPicture();

}  // namespace res
