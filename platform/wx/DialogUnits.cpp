#include "platform/wx/DialogUnits.h"

#include <wx/window.h>

namespace platform::gui {

CDialogUnits CDialogUnits::ofFont(const wxWindow& window, const wxFont& font)
{
    int width = 0, height = 0;
    window.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height,
                         nullptr, nullptr, &font);
    const int average = (width / 26 + 1) / 2;  // rounded width / 52
    return {average > 0 ? average : 1, height > 0 ? height : 1};
}

wxFont dialogFont(int pointSize)
{
    return wxFont(wxFontInfo(pointSize).Family(wxFONTFAMILY_SWISS).FaceName("Liberation Sans"));
}

}  // namespace platform::gui
