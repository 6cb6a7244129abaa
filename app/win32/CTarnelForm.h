#pragma once

#include <memory>
#include <string>

#include "app/CUploadFormBase.h"
#include "app/win32/CGifAnimationCtrl.h"
#include "platform/win32/WinApi.h"

namespace app {
class CFrameController;
class CTarnelDoc;
class CTarnelView;
}  // namespace app

namespace app::win32 {

// The upload form inside the main frame: the child dialog of template
// IDD_TARNEL_FORM, with the closing message's font and green background,
// the tooltips, and the two animation controls. What the form does and
// when is its view's (CTarnelView), which it owns and whose commands it
// passes on.
class CTarnelForm final : public CUploadFormBase {
public:
    CTarnelForm(CFrameController& frame, CTarnelDoc& document);
    ~CTarnelForm() override;
    CTarnelForm(const CTarnelForm&) = delete;
    CTarnelForm& operator=(const CTarnelForm&) = delete;

    // The dialog window, a child of `parent` at (0, top); false when the
    // template cannot be made into a window.
    bool create(HINSTANCE instance, HWND parent, int top);
    HWND hwnd() const { return m_hwnd; }
    SIZE size() const;
    // The banner picture's size on the screen.
    SIZE bannerSize() const;
    CTarnelView& view() const { return *m_view; }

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
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void attachControls();
    // The banner at the screen's density, as the dialog units scale the form.
    void scaleBanner();
    HWND banner() const;
    void addTooltip(HWND control);
    void setTooltip(HWND control, const std::string& text);
    HWND item(int id) const { return GetDlgItem(m_hwnd, id); }
    HWND part(FormPart part) const;
    CGifAnimationCtrl& animation(FormAnimation animation);

    HWND m_hwnd = nullptr;
    HWND m_tooltip = nullptr;
    HBRUSH m_doneBrush = nullptr;
    HFONT m_doneFont = nullptr;
    HBITMAP m_banner = nullptr;  // the banner's copy at the screen's density, when made
    CGifAnimationCtrl m_disconnectAnimation;
    CGifAnimationCtrl m_connectAnimation;
    // Last: it goes before the controls it drives.
    std::unique_ptr<CTarnelView> m_view;
};

}  // namespace app::win32
