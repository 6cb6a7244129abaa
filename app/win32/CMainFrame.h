#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/CFrameController.h"
#include "app/IFrameHost.h"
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
// bar. What the commands do and when, the file opening, the title and the
// deferred close are its controller's (CFrameController); the frame passes
// the window's messages on and shows what the controller asks for.
class CMainFrame : private IFrameHost {
public:
    CMainFrame(CTarnelApp& app, CTarnelDoc& document);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The window with its menu and toolbar; false when either cannot be made.
    bool create(HINSTANCE instance);
    // Makes the form below the toolbar; false when it cannot be made.
    bool createForm(HINSTANCE instance, CTarnelDoc& document);
    HWND hwnd() const { return m_hwnd; }
    CTarnelForm* form() const { return m_form.get(); }
    CTarnelView* GetActiveView() const;
    CFrameController& controller() { return m_controller; }
    // A toolbar button's size on the screen.
    SIZE toolButtonSize() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCreate();
    // A run is on the stack: the system's modal loops are kept out.
    bool holdsModalLoops() const;
    void OnDestroy();
    LRESULT onNotify(const NMHDR& header);
    void endContextHelp(POINT screenPoint, bool pick);

    // IFrameHost
    std::string openFileDialog() override;
    std::string documentPath(const std::string& path) const override;
    void addRecentFile(const std::string& path) override;
    void setTitle(const std::string& title) override;
    void enableMenuItem(int commandId, bool enabled) override;
    void enableTool(int commandId, bool enabled) override;
    void dispatchPending(const std::function<bool()>& stop) override;
    bool dispatching() const override;
    void closeWindow() override;
    void postClose() override;
    void destroyWindow() override;
    void showAbout() override;
    void showHelp(int controlId) override;
    int focusedControl() const override;
    void startContextHelp() override;

    CTarnelApp& m_app;
    CFrameController m_controller;
    HINSTANCE m_instance = nullptr;
    HWND m_hwnd = nullptr;
    HWND m_toolBar = nullptr;
    HACCEL m_accelerators = nullptr;
    HBITMAP m_toolbarImages = nullptr;  // the strip at the screen's density, when made
    bool m_contextHelp = false;
    std::wstring m_tooltipText;  // the toolbar's tooltip now shown
    std::unique_ptr<CTarnelForm> m_form;
    std::unique_ptr<CHelpWindow> m_help;  // once a Help command has shown it
};

}  // namespace app::win32
