#include "app/wx/CAboutDlg.h"

#include <wx/icon.h>

#include "platform/wx/DialogUnits.h"
#include "platform/wx/FormBuilder.h"
#include "res/Resources.h"

namespace app::gui {

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    const res::DialogTemplate& about = res::aboutBox();
    Create(parent, wxID_ANY, wxString::FromUTF8(about.caption.data(), about.caption.size()),
           wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SetFont(platform::gui::dialogFont(about.fontPointSize));
    platform::gui::CForm form = platform::gui::buildForm(this, about);
    SetClientSize(form.size);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(res::iconPicture32()));
    SetIcon(icon);
    CentreOnParent();
}

}  // namespace app::gui
