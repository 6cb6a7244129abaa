#pragma once

#include <functional>
#include <string>

class wxWindow;

// Message boxes and the file-open dialog of the desktop tool. Both go through
// replaceable handlers so that tests can answer them; the real program
// answers from the test script when one is named (platform/TestScript.h), else shows
// the toolkit's dialogs.
namespace platform::gui {

// Installs the toolkit's message box as platform::messageBox's handler.
// The owner is the application's top window once it is shown, else none;
// a secondary text is shown under the message.
void installToolkitMessageBox();

// Path of the file picked, or empty when the dialog was cancelled.
using FileDialogHandler = std::function<std::string()>;
void setFileDialogHandler(FileDialogHandler handler);  // empty: the toolkit's dialog
std::string openFileDialog();

// The window that owns a dialog now: the shown top window, or null.
wxWindow* dialogOwner();

// Ends every dialog shown modally now as its close box would: a message
// box answers Cancel (OK where it has only OK), a dialog of the framework
// (About, file open) is cancelled. For a program asked to end.
void endModalDialogs();

}  // namespace platform::gui
