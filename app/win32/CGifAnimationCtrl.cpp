#include "app/win32/CGifAnimationCtrl.h"

#include <chrono>
#include <cstdlib>

#include "platform/TestScript.h"
#include "platform/win32/CWin32DeviceContext.h"
#include "platform/win32/ScreenDpi.h"

namespace app::win32 {

namespace {
constexpr UINT_PTR kSubclassId = 1;
}

CGifAnimationCtrl::~CGifAnimationCtrl()
{
    m_animation.stop();
    if (m_hwnd) {
        RemoveWindowSubclass(m_hwnd, subclassProc, kSubclassId);
    }
}

void CGifAnimationCtrl::attach(HWND window)
{
    m_hwnd = window;
    if (const char* path = std::getenv("TARNEL_REPAINT_LOG")) {
        m_repaintLog = std::make_unique<std::ofstream>(path, std::ios::app);
    }
    SetWindowSubclass(window, subclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // Called on the animation thread: InvalidateRect only marks the window
    // for a repaint (no erase), which the user-interface thread then does.
    m_animation.setRepaintCallback([window] { InvalidateRect(window, nullptr, FALSE); });
}

LRESULT CALLBACK CGifAnimationCtrl::subclassProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* control = reinterpret_cast<CGifAnimationCtrl*>(self);
    switch (message) {
        case WM_PAINT:
            control->onPaint();
            return 0;
        case WM_NCDESTROY:
            control->m_animation.stop();
            RemoveWindowSubclass(window, subclassProc, kSubclassId);
            control->m_hwnd = nullptr;
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The current frame at its own place; nothing before a load.
void CGifAnimationCtrl::onPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hwnd, &paint);
    const int dpi = platform::win32::screenDpi();
    platform::win32::CWin32DeviceContext device(dc, dpi);
    m_animation.paint(device);
    EndPaint(m_hwnd, &paint);
    // For the tests of the real program: how large the first frame came out.
    const SIZE painted = device.paintedExtent();
    if (!m_paintLogged && painted.cx > 0) {
        m_paintLogged = true;
        platform::testLog("painted\t" + std::to_string(GetDlgCtrlID(m_hwnd)) + "\t" +
                          std::to_string(painted.cx) + "x" + std::to_string(painted.cy));
    }
    // One line per paint of a playing animation: control id, steady-clock
    // microseconds, frame index.
    if (m_repaintLog && IsWindowVisible(m_hwnd) && m_animation.isRunning()) {
        using namespace std::chrono;
        const auto now =
            duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        *m_repaintLog << GetDlgCtrlID(m_hwnd) << '\t' << now << '\t' << m_animation.frameIndex()
                      << std::endl;
    }
}

}  // namespace app::win32
