#pragma once

#include <functional>
#include <map>
#include <vector>

#include <wx/gdicmn.h>

#include "platform/WindowResources.h"
#include "platform/wx/DialogUnits.h"

class wxWindow;

namespace platform::gui {

// The windows made from a dialog template, in template order.
struct CForm {
    std::vector<wxWindow*> controls;
    std::map<int, wxWindow*> byId;  // controls that code addresses (id not kUnaddressedControlId)
    wxSize size;                    // the template's size in pixels
    wxWindow* find(int id) const
    {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
};

// Makes the window of one control itself, or returns null to leave it to the
// builder: how a caller puts its own control classes on a form.
using ControlFactory = std::function<wxWindow*(wxWindow* parent, const DialogControl& control,
                                               const wxPoint& position, const wxSize& size)>;

// Creates the controls of `dialog` on `parent` at their rectangles, measured
// in the dialog units of `parent`'s font (set it first). Controls without the
// visible style are created hidden.
CForm buildForm(wxWindow* parent, const DialogTemplate& dialog, const ControlFactory& factory = {});

}  // namespace platform::gui
