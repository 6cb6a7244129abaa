#pragma once

#include <string>

#include <wx/dialog.h>

class wxStaticText;

namespace app::gui {

// The help box, "Tarnel Help": the text of one help topic and OK. It is
// modeless: while it is open the frame's events go on (an upload keeps
// sending), and a further Help command shows its topic in the same box.
class CHelpWindow : public wxDialog {
public:
    explicit CHelpWindow(wxWindow* owner);

    // Shows the text, brings the box to the front and logs it for tests.
    void showText(const std::string& text);
    std::string text() const;

private:
    wxStaticText* m_text = nullptr;
};

}  // namespace app::gui
