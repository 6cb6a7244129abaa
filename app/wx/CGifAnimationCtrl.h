#pragma once

#include <fstream>
#include <memory>
#include <string>

#include <wx/window.h>

#include "indicator/CGifAnimation.h"

namespace app::gui {

// The window of an animation control on the form: it owns the animation,
// paints its current frame, and turns the animation thread's repaint
// requests into repaints on the user-interface thread.
class CGifAnimationCtrl : public wxWindow {
public:
    CGifAnimationCtrl(wxWindow* parent, int id, const wxPoint& position, const wxSize& size);
    ~CGifAnimationCtrl() override;  // the animation thread ends before the window goes

    int load(const char* fileName);
    void start() { m_animation.start(); }
    void stop() { m_animation.stop(); }
    indicator::CGifAnimation& animation() { return m_animation; }
    int paintCount() const { return m_paintCount; }

private:
    void onPaint(wxPaintEvent& event);

    indicator::CGifAnimation m_animation;
    int m_paintCount = 0;
    std::unique_ptr<std::ofstream> m_repaintLog;  // TARNEL_REPAINT_LOG, for the benchmark
};

}  // namespace app::gui
