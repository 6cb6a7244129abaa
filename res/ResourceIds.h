#pragma once

#include "platform/WindowResources.h"

// Resource and command identifiers. The numbers are the tool's own and stay
// as they are here; the window layer maps the command ids above 0x7FFF to
// ids its toolkit accepts.
namespace res {

enum ResourceId : int {
    IDD_ABOUTBOX = 100,
    IDD_TARNEL_FORM = 101,
    IDR_MAINFRAME = 128,
    IDB_BANNER = 130,
};

enum CommandId : int {
    ID_UPLOAD = 32771,
    ID_FILE_OPEN = 57601,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_HELP = 57670,
    ID_DEFAULT_HELP = 57671,
    AFX_IDW_TOOLBAR = 0xE800,
};

enum ControlId : int {
    IDC_UNADDRESSED = platform::kUnaddressedControlId,  // labels and pictures
    IDC_OK = platform::kOkButtonId,                     // the About box's OK button
    IDC_FILE_NAME = 1000,
    IDC_PROGRESS = 1001,
    IDC_DONE_TEXT = 1002,
    IDC_PORT = 1004,
    IDC_CONNECT_ANIMATION = 1006,
    IDC_DISCONNECT_ANIMATION = 1007,
};

}  // namespace res
