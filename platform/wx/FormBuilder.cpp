#include "platform/wx/FormBuilder.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/CStaticText.h"

namespace platform::gui {
namespace {

wxBitmap pictureOf(const DialogTemplate& dialog, int imageId)
{
    XpmPicture picture = dialog.pictures ? dialog.pictures(imageId) : nullptr;
    return picture ? wxBitmap(picture) : wxBitmap();
}

wxWindow* makeControl(wxWindow* parent, const DialogTemplate& dialog, const DialogControl& c,
                      wxPoint pos, wxSize size)
{
    const int id = c.id == kUnaddressedControlId ? wxID_ANY : c.id;
    const wxString text = wxString::FromUTF8(c.text.data(), c.text.size());
    switch (c.kind) {
        case ControlKind::Static: {
            if (c.style & (STYLE_CENTER | STYLE_CENTERIMAGE)) {
                return new CStaticText(parent, id, text, pos, size, c.style & STYLE_CENTER,
                                       c.style & STYLE_CENTERIMAGE);
            }
            auto* label = new wxStaticText(parent, id, wxEmptyString, pos, size,
                                           wxALIGN_LEFT | wxST_NO_AUTORESIZE);
            if (c.style & STYLE_NOPREFIX) {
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
        case ControlKind::Picture:
        case ControlKind::Icon: {
            // A picture control takes the size of its picture.
            wxBitmap bitmap = pictureOf(dialog, c.imageId);
            return new wxStaticBitmap(parent, id, bitmap, pos,
                                      bitmap.IsOk() ? bitmap.GetSize() : size);
        }
        case ControlKind::Edit: {
            long style = wxTE_LEFT | ((c.style & STYLE_BORDER) ? 0 : wxBORDER_NONE);
            return new wxTextCtrl(parent, id, text, pos, size, style);
        }
        case ControlKind::Progress: {
            auto* gauge = new wxGauge(parent, id, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            return gauge;
        }
        case ControlKind::ComboBox: {
            long style = (c.style & STYLE_DROPDOWN) ? wxCB_DROPDOWN : wxCB_READONLY;
            if (c.style & STYLE_SORT) {
                style |= wxCB_SORT;
            }
            // The template's height holds the dropped list; the closed box has
            // the toolkit's own height.
            auto* combo =
                new wxComboBox(parent, id, text, pos, wxSize(size.x, -1), 0, nullptr, style);
            combo->SetSize(pos.x, pos.y, size.x, combo->GetBestSize().y);
            return combo;
        }
        case ControlKind::Button: {
            auto* button =
                new wxButton(parent, c.id == kOkButtonId ? wxID_OK : id, text, pos, size);
            if (c.style & STYLE_DEFPUSHBUTTON) {
                button->SetDefault();
            }
            return button;
        }
    }
    return nullptr;
}

}  // namespace

CForm buildForm(wxWindow* parent, const DialogTemplate& dialog, const ControlFactory& factory)
{
    const CDialogUnits units = CDialogUnits::ofFont(*parent, parent->GetFont());
    CForm form;
    form.size = units.sizeToPixels(dialog.width, dialog.height);
    for (const auto& control : dialog.controls) {
        const wxPoint pos = units.toPixels(control.x, control.y);
        const wxSize size = units.sizeToPixels(control.width, control.height);
        wxWindow* window = factory ? factory(parent, control, pos, size) : nullptr;
        if (!window) {
            window = makeControl(parent, dialog, control, pos, size);
        }
        if (!window) {
            continue;
        }
        if (!(control.style & STYLE_VISIBLE)) {
            window->Hide();
        }
        form.controls.push_back(window);
        if (control.id != kUnaddressedControlId) {
            form.byId[control.id] = window;
        }
    }
    return form;
}

}  // namespace platform::gui
