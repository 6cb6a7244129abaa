#pragma once

#include <optional>
#include <string>

namespace app {

class CTarnelDoc;
class CTarnelView;
class IFrameHost;

// The main frame's logic, with no window of its own: the update handlers of
// the commands and their routing, the menus and toolbar kept in step, the
// file opening (dialog, command line, recent-file list), the window title,
// the message pump and the deferred close. It shows all this on an
// IFrameHost (the toolkit's main window, or a recorder in tests).
//
// The close: a close asked for while an upload run is on the stack takes
// effect at once for the run (it is cancelled, the link shut down), but the
// window, view and document stay until the run has returned.
class CFrameController {
public:
    CFrameController(IFrameHost& host, CTarnelDoc& document);
    CFrameController(const CFrameController&) = delete;
    CFrameController& operator=(const CFrameController&) = delete;

    // The form's view, once the form is made; null before and after it.
    void setView(CTarnelView* view) { m_view = view; }
    CTarnelView* view() const { return m_view; }

    // Start-up: the file named on the command line opened, or the empty
    // document; then the title, the view's initial update and the commands.
    void processCommandLine(const std::optional<std::string>& path);
    // File Open: nothing while the document is busy; the display reset,
    // then the dialog. A cancelled dialog changes nothing.
    void OnFileOpen();
    // Opens `path` (as the toolkit gave it) into the document.
    void OpenDocumentFile(const std::string& path);

    // The update handlers: whether a command may run now.
    bool isCommandEnabled(int commandId) const;
    // Every source (menu, keyboard, toolbar) asks the update handler first:
    // a button clicked just before a run disabled it starts nothing.
    void routeCommand(int commandId);
    // Menus and toolbar follow the update handlers.
    void updateCommands();
    void updateMenus();
    // The queue has run empty outside any pump: menus and toolbar catch up
    // with what changed without telling the frame (the port chosen).
    void onIdle();

    // Dispatches the events waiting now; stops when closing or quitting.
    void pumpMessages();

    // The window's close; false while it is held back by a run on the stack.
    bool OnClose();
    // The window is being destroyed.
    void OnDestroy();
    // Closes the tool once the events now on the stack are done.
    void requestClose();
    // A run has left the stack: a close held back meanwhile goes on.
    void onRunFinished();
    bool closePending() const { return m_destroyPending; }

    // Set on the first close or destroy, never cleared: a pump inside a run
    // stops dispatching.
    bool m_closing = false;

private:
    void runCommand(int commandId);
    void showDocument();
    void updateTitle();
    void completeClose();

    IFrameHost& m_host;
    CTarnelDoc& m_document;
    CTarnelView* m_view = nullptr;
    bool m_destroyPending = false;
};

}  // namespace app
