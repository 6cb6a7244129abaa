#pragma once

#include <functional>
#include <string>

#include <wx/frame.h>

#include "app/CFrameController.h"
#include "app/IFrameHost.h"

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
// status bar. What the commands do and when, the file opening, the title
// and the deferred close are its controller's (CFrameController); the frame
// passes the toolkit's events on and shows what the controller asks for.
class CMainFrame : public wxFrame, private IFrameHost {
public:
    CMainFrame(CTarnelApp& app, CTarnelDoc& document);
    ~CMainFrame() override;

    // Menu, accelerators and toolbar; false when the toolbar cannot be made.
    bool OnCreate();
    // Puts the form in and sizes the frame to show it whole.
    void setForm(CTarnelForm* form);
    CTarnelForm* form() const { return m_form; }
    CTarnelView* GetActiveView() const;
    CTarnelDoc* GetActiveDocument() const;
    CFrameController& controller() { return m_controller; }

    bool menuItemEnabled(int commandId) const;
    bool toolEnabled(int commandId) const;
    wxToolBar* toolBar() const { return m_toolBar; }
    bool closePending() const { return m_controller.closePending(); }

    // The help box, once a Help command has shown it (owned by the frame's
    // window); whether the next click picks the part to explain.
    CHelpWindow* helpWindow() const { return m_help; }
    bool contextHelpActive() const { return m_contextHelp; }

private:
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void endContextHelp(bool pick);

    // IFrameHost
    std::string openFileDialog() override;
    std::string documentPath(const std::string& path) const override { return path; }
    void addRecentFile(const std::string& path) override;
    void setTitle(const std::string& title) override;
    void enableMenuItem(int commandId, bool enabled) override;
    void enableTool(int commandId, bool enabled) override;
    void dispatchPending(const std::function<bool()>& stop) override;
    bool dispatching() const override;
    void closeWindow() override { Close(); }
    void postClose() override;
    void destroyWindow() override { Destroy(); }
    void showAbout() override;
    void showHelp(int controlId) override;
    int focusedControl() const override;
    void startContextHelp() override;

    CTarnelApp& m_app;
    CFrameController m_controller;
    CTarnelForm* m_form = nullptr;
    wxToolBar* m_toolBar = nullptr;
    bool m_contextHelp = false;
    CHelpWindow* m_help = nullptr;  // a child window: the toolkit deletes it with the frame

public:
    // The controller's flag (set on the first close, never cleared).
    const bool& m_closing = m_controller.m_closing;
};

}  // namespace app::gui
