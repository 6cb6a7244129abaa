#pragma once

#include <wx/control.h>

namespace platform::gui {

// A text label that centres its text horizontally and vertically when asked
// to, on a background colour of its own; the stock label can do neither on
// every toolkit.
class CStaticText : public wxControl {
public:
    CStaticText(wxWindow* parent, int id, const wxString& text, const wxPoint& position,
                const wxSize& size, bool centre, bool centreVertically);

    // The background; none uses the parent's.
    void setBackground(const wxColour& colour);

private:
    void onPaint(wxPaintEvent& event);
    wxSize DoGetBestSize() const override;

    bool m_centre;
    bool m_centreVertically;
};

}  // namespace platform::gui
