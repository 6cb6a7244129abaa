#pragma once

#include <wx/frame.h>

class wxToolBar;

namespace app {
class CTarnelDoc;
class CTarnelView;
}  // namespace app

namespace app::gui {

class CHelpWindow;
class CTarnelApp;
class CTarnelForm;

// The main window: fixed place and size, menu, accelerators and toolbar, no
// status bar. It routes the commands (checking their update handlers first
// for menu and keyboard), keeps menus and toolbar in step, and offers the
// message pump that keeps the window alive while an upload runs.
class CMainFrame : public wxFrame {
public:
    explicit CMainFrame(CTarnelApp& app);
    ~CMainFrame() override;

    // Menu, accelerators and toolbar; false when the toolbar cannot be made.
    bool OnCreate();
    // Puts the form in and sizes the frame to show it whole.
    void setForm(CTarnelForm* form);
    CTarnelForm* form() const { return m_form; }
    CTarnelView* GetActiveView() const;
    CTarnelDoc* GetActiveDocument() const;

    // Dispatches the events waiting now; stops when closing or quitting.
    void pumpMessages();

    // The update handlers: whether a command may run now.
    bool isCommandEnabled(int commandId) const;
    // Menus and toolbar follow the update handlers; called at once when the
    // document's state changes (busy, file opened) and at idle time.
    void updateCommands();
    void updateMenus();
    void updateToolbar();
    bool menuItemEnabled(int commandId) const;
    bool toolEnabled(int commandId) const;
    wxToolBar* toolBar() const { return m_toolBar; }

    // Asks for the window to close once the events now on the stack are done.
    void requestClose();
    bool closePending() const { return m_destroyPending; }
    // Called by the view when its upload run has returned.
    void onRunFinished();

    // The help box, once a Help command has shown it (owned by the frame's
    // window); whether the next click picks the part to explain.
    CHelpWindow* helpWindow() const { return m_help; }
    bool contextHelpActive() const { return m_contextHelp; }

    bool m_closing = false;

private:
    void routeCommand(wxCommandEvent& event);
    void runCommand(int commandId);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void completeClose();
    void OnHelpFinder();
    void OnHelp();
    void OnContextHelp();
    void endContextHelp(bool pick);
    void showHelp(int id);

    CTarnelApp& m_app;
    CTarnelForm* m_form = nullptr;
    wxToolBar* m_toolBar = nullptr;
    bool m_destroyPending = false;
    bool m_contextHelp = false;
    CHelpWindow* m_help = nullptr;  // a child window: the toolkit deletes it with the frame
};

}  // namespace app::gui
