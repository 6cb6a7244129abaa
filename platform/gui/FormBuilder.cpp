#include "platform/gui/FormBuilder.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/gui/CStaticText.h"

namespace platform::gui {
namespace {

wxBitmap pictureOf(int imageId)
{
    switch (imageId) {
        case res::IDB_BANNER:
            return wxBitmap(res::bannerPicture());
        case res::IDR_MAINFRAME:
            return wxBitmap(res::iconPicture32());
        default:
            return {};
    }
}

wxWindow* makeControl(wxWindow* parent, const res::DialogControl& c, wxPoint pos, wxSize size)
{
    const int id = c.id == res::IDC_STATIC ? wxID_ANY : c.id;
    const wxString text = wxString::FromUTF8(c.text.data(), c.text.size());
    switch (c.kind) {
        case res::ControlKind::Static: {
            if (c.style & (res::STYLE_CENTER | res::STYLE_CENTERIMAGE)) {
                return new CStaticText(parent, id, text, pos, size, c.style & res::STYLE_CENTER,
                                       c.style & res::STYLE_CENTERIMAGE);
            }
            auto* label = new wxStaticText(parent, id, wxEmptyString, pos, size,
                                           wxALIGN_LEFT | wxST_NO_AUTORESIZE);
            if (c.style & res::STYLE_NOPREFIX) {
                label->SetLabelText(text);
            } else {
                label->SetLabel(text);
            }
            // The stand-in font may run a little wider than the template's:
            // a label keeps its whole text rather than clip it.
            const wxSize needed = label->GetTextExtent(label->GetLabelText());
            label->SetSize(std::max(size.x, needed.x), std::max(size.y, needed.y));
            return label;
        }
        case res::ControlKind::Picture:
        case res::ControlKind::Icon: {
            // A picture control takes the size of its picture.
            wxBitmap bitmap = pictureOf(c.imageId);
            return new wxStaticBitmap(parent, id, bitmap, pos,
                                      bitmap.IsOk() ? bitmap.GetSize() : size);
        }
        case res::ControlKind::Edit: {
            long style = wxTE_LEFT | ((c.style & res::STYLE_BORDER) ? 0 : wxBORDER_NONE);
            return new wxTextCtrl(parent, id, text, pos, size, style);
        }
        case res::ControlKind::Progress: {
            auto* gauge = new wxGauge(parent, id, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            return gauge;
        }
        case res::ControlKind::ComboBox: {
            long style = (c.style & res::STYLE_DROPDOWN) ? wxCB_DROPDOWN : wxCB_READONLY;
            if (c.style & res::STYLE_SORT) {
                style |= wxCB_SORT;
            }
            // The template's height holds the dropped list; the closed box has
            // the toolkit's own height.
            auto* combo =
                new wxComboBox(parent, id, text, pos, wxSize(size.x, -1), 0, nullptr, style);
            combo->SetSize(pos.x, pos.y, size.x, combo->GetBestSize().y);
            return combo;
        }
        case res::ControlKind::Button: {
            auto* button = new wxButton(parent, c.id == res::IDOK ? wxID_OK : id, text, pos, size);
            if (c.style & res::STYLE_DEFPUSHBUTTON) {
                button->SetDefault();
            }
            return button;
        }
    }
    return nullptr;
}

}  // namespace

CForm buildForm(wxWindow* parent, const res::DialogTemplate& dialog, const ControlFactory& factory)
{
    const CDialogUnits units = CDialogUnits::ofFont(*parent, parent->GetFont());
    CForm form;
    form.size = units.sizeToPixels(dialog.width, dialog.height);
    for (const auto& control : dialog.controls) {
        const wxPoint pos = units.toPixels(control.x, control.y);
        const wxSize size = units.sizeToPixels(control.width, control.height);
        wxWindow* window = factory ? factory(parent, control, pos, size) : nullptr;
        if (!window) {
            window = makeControl(parent, control, pos, size);
        }
        if (!window) {
            continue;
        }
        if (!(control.style & res::STYLE_VISIBLE)) {
            window->Hide();
        }
        form.controls.push_back(window);
        if (control.id != res::IDC_STATIC) {
            form.byId[control.id] = window;
        }
    }
    return form;
}

}  // namespace platform::gui
