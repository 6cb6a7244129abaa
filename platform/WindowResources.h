#pragma once

#include <span>
#include <string_view>

#include "platform/MessageBox.h"

// How window resources are described, without a toolkit: menus,
// accelerators, toolbar slots and dialog templates (positions in dialog
// units). The window layer builds its windows from these; res/ holds the
// tool's own tables of them.
namespace platform {

// The window system's id of a control that no code addresses (labels and
// pictures). A dialog's OK button has the id IDOK, the answer it gives.
enum StandardControlId : int {
    IDC_STATIC = -1,
};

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

// A toolbar slot: command 0 is a separator. image indexes the images of the
// toolbar strip, left to right.
struct ToolbarButton {
    int command = 0;
    int image = -1;
};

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

// A picture as XPM text (an array of C strings), or null.
using XpmPicture = const char* const*;
// The picture that an imageId names, null for an id without one.
using PictureLookup = XpmPicture (*)(int imageId);

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    unsigned style = 0;
    std::string_view fontFace;
    int fontPointSize = 8;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::span<const DialogControl> controls;  // template order = tab order
    PictureLookup pictures = nullptr;         // where the imageIds are found
};

}  // namespace platform
