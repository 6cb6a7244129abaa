#pragma once

#include <fstream>
#include <memory>

#include "indicator/CGifAnimation.h"
#include "platform/win32/WinApi.h"

namespace app::win32 {

// An animation control on the form: the static window of the template,
// subclassed to paint the animation's current frame. The animation thread's
// repaint requests invalidate the window without erasing it; the window
// system then has the user-interface thread paint.
class CGifAnimationCtrl {
public:
    CGifAnimationCtrl() = default;
    ~CGifAnimationCtrl();  // the animation thread ends before the window is let go
    CGifAnimationCtrl(const CGifAnimationCtrl&) = delete;
    CGifAnimationCtrl& operator=(const CGifAnimationCtrl&) = delete;

    // Takes over the template's static window.
    void attach(HWND window);
    HWND hwnd() const { return m_hwnd; }

    int load(const char* fileName) { return m_animation.load(fileName); }
    void start() { m_animation.start(); }
    void stop() { m_animation.stop(); }
    indicator::CGifAnimation& animation() { return m_animation; }

private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    void onPaint();

    indicator::CGifAnimation m_animation;
    HWND m_hwnd = nullptr;
    std::unique_ptr<std::ofstream> m_repaintLog;  // TARNEL_REPAINT_LOG, as on the other desktop
    bool m_paintLogged = false;
};

}  // namespace app::win32
