#pragma once

#include <string>
#include <string_view>

#include "platform/MessageBox.h"

namespace app {

// The parts of the upload form that come and go.
enum class FormPart {
    DoneText,             // "Done - disconnect instrument."
    ConnectAnimation,     // the connect animation's control
    DisconnectAnimation,  // the disconnect animation's control, in the same place
};

enum class FormAnimation { Connect, Disconnect };

// What the upload form's logic (CTarnelView) asks of the window toolkit: the
// controls of the form, the message box, and the few things the main window
// does for the form. A toolkit implements it with its own controls; tests
// record the calls. Every call comes on the user-interface thread; none of
// them calls back into the view, except pumpMessages and messageBox, which
// dispatch events (and so may run any command handler) before they return.
class IUploadForm {
public:
    virtual ~IUploadForm() = default;

    virtual void show(FormPart part) = 0;
    virtual void hide(FormPart part) = 0;

    // The progress bar; the position stays inside the range.
    virtual void setProgressRange(int low, int high) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual int progressPosition() const = 0;

    // The file-name field and its tooltip (empty: no tooltip).
    virtual void setFileName(const std::string& name) = 0;
    virtual void setFileTooltip(const std::string& text) = 0;

    // The port box: a list sorted by text, each entry with a number. An
    // index says where an entry is now, not when it came.
    virtual int portCount() const = 0;
    // Adds the entry and gives its index.
    virtual int addPort(const std::string& name, int number) = 0;
    virtual void selectPort(int index) = 0;
    virtual int selectedPort() const = 0;  // -1 without a selection
    virtual std::string portName(int index) const = 0;
    virtual void setPortTooltip(const std::string& text) = 0;

    // The closing message's look: its green background (set at every initial
    // update) and its bold font (once a run has completed).
    virtual void setDoneBackground() = 0;
    virtual void setDoneFont() = 0;

    // Loads an animation file into its control; the frame count, 0 when the
    // file gives none.
    virtual int loadAnimation(FormAnimation animation, const std::string& fileName) = 0;
    virtual void startAnimation(FormAnimation animation) = 0;
    virtual void stopAnimation(FormAnimation animation) = 0;

    // A modal message box over the main window (none while it is not yet
    // shown), with `detail` under the text; the button pressed.
    virtual platform::Answer messageBox(const std::string& text, const std::string& caption,
                                        platform::BoxStyle style, const std::string& detail) = 0;

    // The document's busy flag changed: menus and toolbar follow it now.
    virtual void busyChanged() = 0;
    // Dispatches the events waiting now, so the window lives during a run.
    virtual void pumpMessages() = 0;
    // Closes the tool once the events now on the stack are done.
    virtual void requestClose() = 0;
    // A run has left the stack: a close held back meanwhile may go on.
    virtual void runFinished() = 0;

    // The event log that tests of the real program read (one line each).
    virtual bool eventLogActive() const = 0;
    virtual void logEvent(std::string_view line) = 0;
};

}  // namespace app
