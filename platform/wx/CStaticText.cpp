#include "platform/wx/CStaticText.h"

#include <wx/dcclient.h>

namespace platform::gui {

CStaticText::CStaticText(wxWindow* parent, int id, const wxString& text, const wxPoint& position,
                         const wxSize& size, bool centre, bool centreVertically)
    : wxControl(parent, id, position, size, wxBORDER_NONE),
      m_centre(centre),
      m_centreVertically(centreVertically)
{
    SetLabel(text);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStaticText::onPaint, this);
}

void CStaticText::setBackground(const wxColour& colour)
{
    SetBackgroundColour(colour);
    Refresh();
}

wxSize CStaticText::DoGetBestSize() const
{
    return GetTextExtent(GetLabel());
}

void CStaticText::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxSize extent = dc.GetTextExtent(GetLabel());
    const int x = m_centre ? (size.x - extent.x) / 2 : 0;
    const int y = m_centreVertically ? (size.y - extent.y) / 2 : 0;
    dc.DrawText(GetLabel(), x, y);
}

}  // namespace platform::gui
