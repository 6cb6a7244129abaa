#pragma once

#include <functional>
#include <string>

#include "platform/MessageBox.h"

class wxWindow;

// Message boxes and the file-open dialog of the desktop tool. The boxes are
// given to what raises them; the file dialog goes through a replaceable
// handler so that tests can answer it. The real program answers both from
// the test script when one is named (platform/TestScript.h), else shows the
// toolkit's dialogs.
namespace platform::gui {

// The desktop tool's boxes: the toolkit's message box, owned by the
// application's top window once it is shown (else by none), the detail as
// its secondary text; answered from the test script when one is named.
platform::BoxReporter toolkitMessageBoxes();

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
