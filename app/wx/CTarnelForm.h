#pragma once

#include <memory>
#include <string>

#include <wx/font.h>
#include <wx/panel.h>

#include "app/CUploadFormBase.h"
#include "platform/Clock.h"
#include "platform/wx/Controls.h"

class wxTextCtrl;

namespace app {
class CTarnelDoc;
class CTarnelView;
}  // namespace app

namespace platform::gui {
class CStaticText;
}

namespace app::gui {

class CGifAnimationCtrl;
class CMainFrame;

// The upload form's window inside the main frame: file name, port choice,
// progress, the two animations and the closing message, laid out by the
// form's template, with the fonts, colours and tooltips the view asks for.
// What the form does and when is its view's (CTarnelView), which it owns
// and whose commands it passes on.
class CTarnelForm : public wxPanel, public CUploadFormBase {
public:
    // `clock` paces the programmer; null gives the window-friendly clock
    // that dispatches events during its pauses.
    CTarnelForm(CMainFrame& frame, CTarnelDoc& document, std::unique_ptr<platform::CClock> clock,
                platform::BoxReporter boxes);
    ~CTarnelForm() override;

    CTarnelView& view() const { return *m_view; }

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

    // IUploadForm: the controls
    void show(FormPart part) override;
    void hide(FormPart part) override;
    void setProgressRange(int low, int high) override;
    void setProgressPosition(int position) override;
    int progressPosition() const override;
    void setFileName(const std::string& name) override;
    void setFileTooltip(const std::string& text) override;
    int portCount() const override;
    int addPort(const std::string& name, int number) override;
    void selectPort(int index) override;
    int selectedPort() const override;
    std::string portName(int index) const override;
    void setPortTooltip(const std::string& text) override;
    void setDoneBackground() override;
    void setDoneFont() override;
    int loadAnimation(FormAnimation animation, const std::string& fileName) override;
    void startAnimation(FormAnimation animation) override;
    void stopAnimation(FormAnimation animation) override;

private:
    void buildControls();
    void limitFileNameTyping();
    wxWindow* part(FormPart part) const;
    CGifAnimationCtrl* animation(FormAnimation animation) const;

    wxTextCtrl* m_fileNameCtrl = nullptr;
    platform::gui::CStaticText* m_doneText = nullptr;
    wxFont m_doneFont;
    wxSize m_formSize;
    wxString m_typedName;  // the edit's text before the last keystroke
    // Last: it goes before the controls it drives.
    std::unique_ptr<CTarnelView> m_view;
};

}  // namespace app::gui
