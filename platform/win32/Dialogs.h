#pragma once

#include <functional>
#include <string>

#include "platform/MessageBox.h"
#include "platform/win32/WinApi.h"

// Message boxes and the file-open dialog of the desktop tool on Windows.
// With a test script named (platform/TestScript.h) both are answered from
// it; every box and dialog shown goes to the test log, as on the other
// desktop.
namespace platform::win32 {

// The window that owns a dialog now: the main window once it is shown, else
// none. Set by the program as its frame comes and goes.
void setDialogOwner(std::function<HWND()> owner);
HWND dialogOwner();

// The desktop tool's boxes: the window system's message box (MessageBoxW,
// the texts in UTF-16, the detail as a paragraph under the message) over
// dialogOwner(); answered from the test script when one is named.
platform::BoxReporter systemMessageBoxes();

// The file-open dialog: title "Öffnen", the filter "Alle Dateien (*.*)".
// The path picked (UTF-8), or empty when cancelled.
std::string openFileDialog();

}  // namespace platform::win32
