#pragma once

#include <functional>
#include <string>

namespace app {

// What the main frame's logic (CFrameController) asks of the window toolkit:
// the frame's own widgets and dialogs, nothing that decides. A toolkit's
// main window implements it; tests record the calls. Every call comes on the
// user-interface thread. dispatchPending and the dialogs (openFileDialog,
// showAbout) run events, and so any command handler, before they return.
class IFrameHost {
public:
    virtual ~IFrameHost() = default;

    // The file-open dialog; the chosen path, empty when it was cancelled.
    virtual std::string openFileDialog() = 0;
    // The path as the document keeps it (with "/" inside, as the neutral
    // layers split it), for a path as the toolkit gave it.
    virtual std::string documentPath(const std::string& path) const = 0;
    // The recent-file list, in the toolkit's settings store.
    virtual void addRecentFile(const std::string& path) = 0;
    virtual void setTitle(const std::string& title) = 0;

    // A command's menu item and its toolbar button (if it has one).
    virtual void enableMenuItem(int commandId, bool enabled) = 0;
    virtual void enableTool(int commandId, bool enabled) = 0;

    // Dispatches the events waiting now, until none waits, `stop` gives
    // true or the program is quitting.
    virtual void dispatchPending(const std::function<bool()>& stop) = 0;
    // Whether such a dispatch is on the stack (idle time is not then).
    virtual bool dispatching() const = 0;

    // Exit: the window's close, as its close box gives it.
    virtual void closeWindow() = 0;
    // The same, once the events now on the stack are done.
    virtual void postClose() = 0;
    // Destroys the window, and with it the form, now.
    virtual void destroyWindow() = 0;

    // The About box, modal.
    virtual void showAbout() = 0;
    // The help box with the text for a control id (0: the overview); the
    // control that has the keyboard (0: none); context help mode, in which
    // the next click picks the part to explain.
    virtual void showHelp(int controlId) = 0;
    virtual int focusedControl() const = 0;
    virtual void startContextHelp() = 0;
};

}  // namespace app
