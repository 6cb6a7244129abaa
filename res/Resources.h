#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/WindowResources.h"
#include "res/ResourceIds.h"

// The tool's user-interface resources as plain data: menu, accelerators,
// toolbar, dialog templates (positions in dialog units), document string and
// version record. The window layer builds its windows from these tables; the
// kinds of table are the platform's (platform/WindowResources.h).
namespace res {

using platform::Accelerator;
using platform::ControlKind;
using platform::ControlStyle;
using platform::DialogControl;
using platform::DialogStyle;
using platform::DialogTemplate;
using platform::Key;
using platform::MenuItem;
using platform::MenuPopup;
using platform::Modifier;
using platform::ToolbarButton;
using enum platform::ControlStyle;

std::span<const MenuPopup> mainMenu();
std::span<const Accelerator> accelerators();

// The toolbar strip holds images of kToolbarImageSize x kToolbarImageSize.
inline constexpr int kToolbarImageSize = 16;
std::span<const ToolbarButton> toolbar();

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
// What a Help command shows for id: its own text, or the overview when it
// has none.
std::string_view helpTopic(int id);
inline constexpr std::string_view kHelpCaption = "Tarnel Help";

// The pictures, as XPM images (arrays of C strings) drawn by
// tools/make-pictures: toolbar strip 64 x 16, icons 32 x 32 and 16 x 16,
// banner 250 x 31.
const char* const* toolbarPicture();
const char* const* iconPicture32();
const char* const* iconPicture16();
const char* const* bannerPicture();
// The picture of a Picture or Icon control's imageId (the banner, the 32 x 32
// icon), null for other ids: the templates' PictureLookup.
const char* const* picture(int imageId);

}  // namespace res
