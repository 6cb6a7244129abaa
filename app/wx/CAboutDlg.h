#pragma once

#include <wx/dialog.h>

namespace app::gui {

// The About box: icon, version line, notice line and OK, laid out from its
// template in the dialog units of its own font.
class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    int DoModal() { return ShowModal(); }
};

}  // namespace app::gui
