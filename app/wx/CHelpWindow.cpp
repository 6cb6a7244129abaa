#include "app/wx/CHelpWindow.h"

#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/TestScript.h"
#include "res/Resources.h"

namespace app::gui {

namespace {

constexpr int kTextWidth = 320;
constexpr int kBorder = 10;

}  // namespace

CHelpWindow::CHelpWindow(wxWindow* owner)
    : wxDialog(owner, wxID_ANY,
               wxString::FromUTF8(res::kHelpCaption.data(), res::kHelpCaption.size()),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_text = new wxStaticText(this, wxID_ANY, wxEmptyString);
    sizer->Add(m_text, 1, wxALL | wxEXPAND, kBorder);
    auto* ok = new wxButton(this, wxID_OK);
    sizer->Add(ok, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    SetSizer(sizer);
    SetEscapeId(wxID_OK);
    // OK and the close box only hide the box: it is shown again for the
    // next topic, and a modeless box must not end a modal loop.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
}

void CHelpWindow::showText(const std::string& text)
{
    m_text->SetLabel(wxString::FromUTF8(text));
    m_text->Wrap(kTextWidth);
    GetSizer()->SetSizeHints(this);
    Layout();
    // Beside the frame, so it leaves the form to be looked at (and clicked
    // in context help); centred on it where the screen has no room.
    if (!IsShown()) {
        const wxRect frame = GetParent()->GetScreenRect();
        const wxRect place(frame.GetTopRight() + wxPoint(kBorder, 0), GetSize());
        if (wxGetDisplaySize().x >= place.GetRight()) {
            SetPosition(place.GetPosition());
        } else {
            CentreOnParent();
        }
    }
    Show();
    Raise();
    platform::testLog("help\t" + platform::escapeForLog(text));
}

std::string CHelpWindow::text() const
{
    return m_text->GetLabel().utf8_string();
}

}  // namespace app::gui
