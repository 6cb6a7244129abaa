#pragma once

#include <span>
#include <string_view>
#include <type_traits>

// How window resources are described, without a toolkit: menus,
// accelerators, toolbar slots and dialog templates (positions in dialog
// units). The window layer builds its windows from these; res/ holds the
// tool's own tables of them.
namespace platform {

// Control ids that mean the same to every window layer: a label or picture
// that no code addresses, and a dialog's OK button (Enter presses it too).
inline constexpr int kUnaddressedControlId = -1;
inline constexpr int kOkButtonId = 1;

// Sets of flags of an enum class: a | b, and has(set, flag). For the enums
// that say they are flags (kIsFlagSet below).
template <typename Flag>
inline constexpr bool kIsFlagSet = false;

template <typename Flag>
requires kIsFlagSet<Flag>
constexpr Flag operator|(Flag a, Flag b)
{
    using Bits = std::underlying_type_t<Flag>;
    return static_cast<Flag>(static_cast<Bits>(a) | static_cast<Bits>(b));
}

template <typename Flag>
requires kIsFlagSet<Flag>
constexpr bool has(Flag set, Flag flag)
{
    using Bits = std::underlying_type_t<Flag>;
    return (static_cast<Bits>(set) & static_cast<Bits>(flag)) != 0;
}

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

enum class Modifier : unsigned {
    None = 0,
    Ctrl = 1u << 0,
    Shift = 1u << 1,
};
template <>
inline constexpr bool kIsFlagSet<Modifier> = true;

// A key of an accelerator. A letter is its upper-case character (Key{'O'});
// the others are named here, with the numbers of the common key tables,
// which the resource script takes as they stand.
enum class Key : int {
    F1 = 0x70,
};

struct Accelerator {
    Key key{};
    Modifier modifiers = Modifier::None;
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
    int id = kUnaddressedControlId;
    std::string_view text;
    unsigned style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    int imageId = 0;                          // Picture and Icon controls
};

enum class DialogStyle : unsigned {
    None = 0,
    Child = 1u << 0,  // a form: child window without caption or border
    Popup = 1u << 1,
    Caption = 1u << 2,
    SystemMenu = 1u << 3,
    ModalFrame = 1u << 4,
};
template <>
inline constexpr bool kIsFlagSet<DialogStyle> = true;

// A picture as XPM text (an array of C strings), or null.
using XpmPicture = const char* const*;
// The picture that an imageId names, null for an id without one.
using PictureLookup = XpmPicture (*)(int imageId);

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    DialogStyle style = DialogStyle::None;
    std::string_view fontFace;
    int fontPointSize = 8;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::span<const DialogControl> controls;  // template order = tab order
    PictureLookup pictures = nullptr;         // where the imageIds are found
};

}  // namespace platform
