#include "app/wx/CGifAnimationCtrl.h"

#include <chrono>
#include <cstdlib>

#include <wx/dcclient.h>

#include "platform/wx/CWxDeviceContext.h"

namespace app::gui {

CGifAnimationCtrl::CGifAnimationCtrl(wxWindow* parent, int id, const wxPoint& position,
                                     const wxSize& size)
    : wxWindow(parent, id, position, size, wxBORDER_NONE)
{
    if (const char* path = std::getenv("TARNEL_REPAINT_LOG")) {
        m_repaintLog = std::make_unique<std::ofstream>(path, std::ios::app);
    }
    // Frames are painted over what was there, never on a cleared background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CGifAnimationCtrl::onPaint, this);
    // Called on the animation thread: only queue a request for the UI thread.
    m_animation.setRepaintCallback([this] { CallAfter([this] { Refresh(false); }); });
}

CGifAnimationCtrl::~CGifAnimationCtrl()
{
    m_animation.stop();
}

int CGifAnimationCtrl::load(const char* fileName)
{
    return m_animation.load(fileName);
}

void CGifAnimationCtrl::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    platform::gui::CWxDeviceContext device(dc);
    m_animation.paint(device);
    ++m_paintCount;
    // One line per paint of a playing animation: control id, steady-clock
    // microseconds, frame index.
    if (m_repaintLog && IsShown() && m_animation.isRunning()) {
        using namespace std::chrono;
        const auto now =
            duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        *m_repaintLog << GetId() << '\t' << now << '\t' << m_animation.frameIndex() << std::endl;
    }
}

}  // namespace app::gui
