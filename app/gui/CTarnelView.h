#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/panel.h>

#include "platform/Clock.h"
#include "platform/gui/Controls.h"

class CDeviceProgrammer;
class CGifAnimationCtrl;
class CMainFrame;
class CTarnelDoc;
class wxTextCtrl;
namespace platform::gui {
class CInstanceLock;
class CStaticText;
}  // namespace platform::gui

// The upload form inside the main frame: file name, port choice, progress,
// the two animations and the closing message; it runs the upload on the
// user-interface thread when the Upload command arrives.
class CTarnelView : public wxPanel {
public:
    // `clock` paces the programmer; null gives the window-friendly clock
    // that dispatches events during its pauses.
    CTarnelView(CMainFrame& frame, CTarnelDoc& document, std::unique_ptr<platform::CClock> clock);
    ~CTarnelView() override;

    void OnInitialUpdate();
    void OnUpload();
    void OnSelchangePort();
    // The close and destroy semantics: cancel the run, shut the link down.
    void OnClose();
    void OnDestroy();
    void resetDisplay();
    // The error box; `detail` (what the serial layer knew) is shown under
    // the message.
    int reportError(int messageId, const std::string& detail = {});
    void releaseResources();

    bool isRunning() const { return m_runDepth > 0; }
    CTarnelDoc& document() { return m_document; }

    // Window parts, for the frame and for tests.
    wxTextCtrl* fileNameControl() const { return m_fileNameCtrl; }
    platform::gui::CStaticText* doneTextControl() const { return m_doneText; }
    wxWindow* portControl() const;
    wxWindow* progressControl() const;
    wxSize formSize() const { return m_formSize; }

    CGifAnimationCtrl* m_disconnectAnimation = nullptr;
    CGifAnimationCtrl* m_connectAnimation = nullptr;
    platform::gui::CComboBox m_portCombo;
    platform::gui::CProgressCtrl m_progress;
    std::string m_fileName;
    int m_cancelled = 0;
    std::unique_ptr<CDeviceProgrammer> m_programmer;
    std::string m_portText = "COM";
    std::unique_ptr<platform::gui::CInstanceLock> m_instanceMutex;
    bool m_doneBrush = false;  // the green background of the closing message is set
    bool m_initialized = false;
    bool m_done = false;
    std::unique_ptr<std::vector<int>> m_ports;

private:
    void buildControls();
    void upload();
    void prepareProgress();
    void runUpload();  // sets m_sent
    void setUpPort();
    void logLineState(const char* when);
    void transferPages();
    void advanceProgress(int recordCount, int bytesWritten);
    void showCompletion();
    void fillPortList();
    void updatePortTooltip();
    void updateFileTooltip();
    std::string linkError() const;
    bool hasPages() const;
    void loadAnimations();
    void limitFileNameTyping();

    CMainFrame& m_frame;
    CTarnelDoc& m_document;
    std::unique_ptr<platform::CClock> m_clock;
    wxTextCtrl* m_fileNameCtrl = nullptr;
    platform::gui::CStaticText* m_doneText = nullptr;
    wxFont m_doneFont;
    wxSize m_formSize;
    wxString m_typedName;  // the edit's text before the last keystroke
    int m_runDepth = 0;
    bool m_sent = false;
    bool m_sweeping = false;  // the last run sent its pages and closed the port
};
