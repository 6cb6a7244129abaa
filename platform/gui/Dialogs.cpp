#include "platform/gui/Dialogs.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "platform/MessageBox.h"
#include "platform/gui/TestScript.h"

namespace platform::gui {
namespace {

FileDialogHandler& fileHandler()
{
    static FileDialogHandler handler;
    return handler;
}

int scriptedBox(const std::string& text, const std::string& caption, unsigned style)
{
    std::string answer = nextTestAnswer().value_or("OK");
    int result = (answer == "CANCEL" && (style & MB_OKCANCEL)) ? IDCANCEL : IDOK;
    testLog("box\t" + escapeForLog(caption) + "\t" + escapeForLog(text) + "\t" +
            ((style & MB_OKCANCEL) ? "okcancel" : "ok") + "\t" +
            (result == IDOK ? "OK" : "CANCEL"));
    return result;
}

int toolkitBox(const std::string& text, const std::string& caption, unsigned style)
{
    long flags = (style & MB_OKCANCEL) ? (wxOK | wxCANCEL) : wxOK;
    if (style & MB_ICONHAND) {
        flags |= wxICON_ERROR;
    }
    wxMessageDialog box(dialogOwner(), wxString::FromUTF8(text), wxString::FromUTF8(caption),
                        flags);
    int result = box.ShowModal() == wxID_CANCEL ? IDCANCEL : IDOK;
    testLog("box\t" + escapeForLog(caption) + "\t" + escapeForLog(text) + "\t" +
            ((style & MB_OKCANCEL) ? "okcancel" : "ok") + "\t" +
            (result == IDOK ? "OK" : "CANCEL"));
    return result;
}

std::string toolkitFileDialog()
{
    if (testScriptActive()) {
        std::string answer = nextTestAnswer().value_or("CANCEL");
        std::string path = answer.rfind("FILE ", 0) == 0 ? answer.substr(5) : std::string{};
        testLog("open\t" + (path.empty() ? std::string("CANCEL") : path));
        return path;
    }
    // The document string names no filter, so the dialog offers all files.
    wxFileDialog dialog(dialogOwner(), wxString::FromUTF8("Öffnen"), wxEmptyString, wxEmptyString,
                        wxString::FromUTF8("Alle Dateien (*.*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) {
        return {};
    }
    return dialog.GetPath().utf8_string();
}

}  // namespace

wxWindow* dialogOwner()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return (top && top->IsShown()) ? top : nullptr;
}

void installToolkitMessageBox()
{
    platform::setMessageBoxHandler(testScriptActive() ? scriptedBox : toolkitBox);
}

void setFileDialogHandler(FileDialogHandler handler)
{
    fileHandler() = std::move(handler);
}

std::string openFileDialog()
{
    return fileHandler() ? fileHandler()() : toolkitFileDialog();
}

}  // namespace platform::gui
