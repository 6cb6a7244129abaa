#include "res/Resources.h"

#include <algorithm>
#include <utility>

namespace res {
namespace {

constexpr MenuItem kFileMenu[] = {
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    {"&Upload\tCtrl+U", ID_UPLOAD},
    {"", 0},
    {"&Exit", ID_APP_EXIT},
};

constexpr MenuItem kHelpMenu[] = {
    {"&Help Topics", ID_HELP_FINDER},
    {"", 0},
    {"&About Tarnel...", ID_APP_ABOUT},
};

constexpr MenuPopup kMainMenu[] = {
    {"&File", kFileMenu},
    {"&Help", kHelpMenu},
};

constexpr Accelerator kAccelerators[] = {
    {Key{'O'}, Modifier::Ctrl, ID_FILE_OPEN, true},
    {Key{'U'}, Modifier::Ctrl, ID_UPLOAD, true},
    {Key::F1, Modifier::Shift, ID_CONTEXT_HELP, false},
    {Key::F1, Modifier::None, ID_HELP, false},
};

constexpr ToolbarButton kToolbar[] = {
    {ID_FILE_OPEN, 0}, {ID_UPLOAD, 1}, {0, -1}, {ID_APP_ABOUT, 2}, {ID_CONTEXT_HELP, 3},
};

constexpr DialogControl kAboutControls[] = {
    {ControlKind::Icon, IDC_UNADDRESSED, "", STYLE_VISIBLE, 11, 17, 20, 20, IDR_MAINFRAME},
    {ControlKind::Static, IDC_UNADDRESSED, "Tarnel Version 1.2",
     STYLE_VISIBLE | STYLE_LEFT | STYLE_GROUP | STYLE_NOPREFIX, 40, 10, 119, 8},
    {ControlKind::Static, IDC_UNADDRESSED, "Firmware loader for Kora instruments",
     STYLE_VISIBLE | STYLE_LEFT | STYLE_GROUP, 40, 25, 119, 8},
    {ControlKind::Button, IDC_OK, "OK",
     STYLE_VISIBLE | STYLE_DEFPUSHBUTTON | STYLE_GROUP | STYLE_TABSTOP, 178, 7, 50, 14},
};

constexpr DialogTemplate kAboutBox{
    IDD_ABOUTBOX,
    "Info über Tarnel",
    DialogStyle::Popup | DialogStyle::Caption | DialogStyle::SystemMenu | DialogStyle::ModalFrame,
    "MS Sans Serif",
    8,
    0,
    0,
    235,
    55,
    kAboutControls,
    picture,
};

constexpr DialogControl kFormControls[] = {
    {ControlKind::Static, IDC_UNADDRESSED, "FileName", STYLE_VISIBLE | STYLE_LEFT | STYLE_GROUP, 10,
     12, 30, 8},
    {ControlKind::Edit, IDC_FILE_NAME, "",
     STYLE_VISIBLE | STYLE_BORDER | STYLE_TABSTOP | STYLE_AUTOHSCROLL | STYLE_LEFT, 59, 10, 115,
     12},
    {ControlKind::Picture, IDC_UNADDRESSED, "", STYLE_VISIBLE, 9, 97, 96, 19, IDB_BANNER},
    {ControlKind::Progress, IDC_PROGRESS, "Progress1",
     STYLE_VISIBLE | STYLE_BORDER | STYLE_EX_TRANSPARENT, 10, 76, 164, 14},
    {ControlKind::Static, IDC_DONE_TEXT, "Done - disconnect instrument.",
     STYLE_CENTER | STYLE_CENTERIMAGE | STYLE_GROUP, 36, 52, 137, 10},
    {ControlKind::ComboBox, IDC_PORT, "",
     STYLE_VISIBLE | STYLE_DROPDOWN | STYLE_SORT | STYLE_VSCROLL | STYLE_TABSTOP, 59, 28, 48, 42},
    {ControlKind::Static, IDC_UNADDRESSED, "Port", STYLE_VISIBLE | STYLE_LEFT | STYLE_GROUP, 10, 30,
     30, 8},
    {ControlKind::Static, IDC_CONNECT_ANIMATION, "", 0, 12, 46, 21, 20},
    {ControlKind::Static, IDC_DISCONNECT_ANIMATION, "", 0, 12, 46, 21, 20},
};

constexpr DialogTemplate kUploadForm{
    IDD_TARNEL_FORM, "",      DialogStyle::Child, "MS Sans Serif", 8, 0, 0, 185, 129,
    kFormControls,   picture,
};

constexpr std::string_view kDocumentString =
    "Tarnel\n\nTarnel\n\n\nTarnel.Document\nTarnel Document";

constexpr VersionEntry kVersionStrings[] = {
    {"Comments", ""},
    {"CompanyName", "Kora"},
    {"FileDescription", "Kora Tarnel"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Tarnel"},
    {"LegalCopyright", "Copyright (C) Kora"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "tarnel.exe"},
    {"PrivateBuild", ""},
    {"ProductName", "Kora Tarnel"},
    {"ProductVersion", "1, 0, 0, 1"},
    {"SpecialBuild", ""},
};

constexpr VersionRecord kVersionRecord{
    {1, 0, 0, 1}, {1, 0, 0, 1}, "080904b0", kVersionStrings, 0x0809, 1200,
};

constexpr std::pair<int, std::string_view> kHelpTexts[] = {
    {0,
     "Tarnel loads firmware into a Kora instrument over a serial port.\n\n"
     "1. Connect the instrument and switch it on.\n"
     "2. File > Open... picks the firmware file (.mot or .moc).\n"
     "3. Choose the port in the Port list.\n"
     "4. File > Upload sends the firmware; the bar shows the progress.\n"
     "5. When \"Done - disconnect instrument.\" shows, disconnect the instrument.\n\n"
     "Shift+F1, then a click on a part of the window, explains that part."},
    {IDC_FILE_NAME, "The name of the firmware file that Upload sends."},
    {IDC_PORT, "The serial port the instrument is connected to."},
    {IDC_PROGRESS, "How much of the firmware has been sent."},
    {IDC_DONE_TEXT, "The upload is complete: the instrument may be disconnected."},
    {IDC_CONNECT_ANIMATION, "Shown while the tool talks to the instrument."},
    {IDC_DISCONNECT_ANIMATION, "The upload is complete: the instrument may be disconnected."},
};

}  // namespace

std::string_view helpText(int id)
{
    for (const auto& [key, text] : kHelpTexts) {
        if (key == id) {
            return text;
        }
    }
    return {};
}

std::string_view helpTopic(int id)
{
    const std::string_view own = helpText(id);
    return own.empty() ? helpText(0) : own;
}

std::span<const MenuPopup> mainMenu()
{
    return kMainMenu;
}
std::span<const Accelerator> accelerators()
{
    return kAccelerators;
}
std::span<const ToolbarButton> toolbar()
{
    return kToolbar;
}
const DialogTemplate& aboutBox()
{
    return kAboutBox;
}
const DialogTemplate& uploadForm()
{
    return kUploadForm;
}

const DialogControl* findControl(const DialogTemplate& dialog, int id)
{
    auto it = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                           [id](const DialogControl& c) { return c.id == id; });
    return it == dialog.controls.end() ? nullptr : &*it;
}

std::string_view documentString()
{
    return kDocumentString;
}

std::string_view documentStringField(DocStringField field)
{
    std::string_view rest = kDocumentString;
    for (int i = 0; i < field; ++i) {
        auto newline = rest.find('\n');
        if (newline == std::string_view::npos) {
            return {};
        }
        rest.remove_prefix(newline + 1);
    }
    return rest.substr(0, rest.find('\n'));
}

const VersionRecord& versionRecord()
{
    return kVersionRecord;
}

std::string_view versionString(std::string_view key)
{
    for (const auto& entry : kVersionStrings) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return {};
}

}  // namespace res
