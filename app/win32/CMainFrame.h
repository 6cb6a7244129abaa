#pragma once

#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "platform/win32/WinApi.h"

namespace app {
class CTarnelDoc;
class CTarnelView;
}  // namespace app

namespace app::win32 {

class CHelpWindow;
class CTarnelApp;
class CTarnelForm;

// The main window: at (100, 100), 290 x 295, not resizable, no minimise or
// maximise box; menu, accelerators and toolbar of IDR_MAINFRAME, no status
// bar. It routes the commands (asking their update handlers first, from
// every source), keeps menus and toolbar in step, and offers the message
// pump that keeps the window alive while an upload runs.
class CMainFrame {
public:
    explicit CMainFrame(CTarnelApp& app);
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The window with its menu and toolbar; false when either cannot be made.
    bool create(HINSTANCE instance);
    // Makes the form below the toolbar; false when it cannot be made.
    bool createForm(HINSTANCE instance, CTarnelDoc& document, platform::BoxReporter boxes);
    HWND hwnd() const { return m_hwnd; }
    CTarnelForm* form() const { return m_form.get(); }
    CTarnelView* GetActiveView() const;
    // A toolbar button's size on the screen.
    SIZE toolButtonSize() const;

    // Dispatches the messages waiting now; stops when closing or quitting.
    void pumpMessages();

    // The update handlers: whether a command may run now.
    bool isCommandEnabled(int commandId) const;
    // Menus and toolbar follow the update handlers: at once when the
    // document's state changes, and when the message queue runs empty.
    void updateCommands();
    void onIdle();

    // Asks for the window to close once the messages now on the stack are done.
    void requestClose();
    // Called by the view when its upload run has returned.
    void onRunFinished();

    bool m_closing = false;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCreate();
    void routeCommand(int commandId);
    void runCommand(int commandId);
    // A run is on the stack: the system's modal loops are kept out.
    bool holdsModalLoops() const;
    void OnClose();
    void OnDestroy();
    void completeClose();
    void updateMenus(HMENU menu);
    void updateToolbar();
    LRESULT onNotify(const NMHDR& header);
    void OnHelp();
    void OnContextHelp();
    void endContextHelp(POINT screenPoint, bool pick);
    void showHelp(int id);

    CTarnelApp& m_app;
    HINSTANCE m_instance = nullptr;
    HWND m_hwnd = nullptr;
    HWND m_toolBar = nullptr;
    HACCEL m_accelerators = nullptr;
    HBITMAP m_toolbarImages = nullptr;  // the strip at the screen's density, when made
    bool m_destroyPending = false;
    bool m_contextHelp = false;
    std::wstring m_tooltipText;  // the toolbar's tooltip now shown
    std::unique_ptr<CTarnelForm> m_form;
    std::unique_ptr<CHelpWindow> m_help;  // once a Help command has shown it
};

}  // namespace app::win32
