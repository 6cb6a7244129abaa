#include "platform/wx/Dialogs.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>

#include "platform/ScriptedDialogs.h"
#include "platform/TestScript.h"

namespace platform::gui {
namespace {

FileDialogHandler& fileHandler()
{
    static FileDialogHandler handler;
    return handler;
}

// The toolkit's message box itself: the message as its main text, what the
// layer below knew under it, and for an error the theme's error icon (the
// toolkit's boxes show none of their own any more, so it is put in here).
Answer toolkitBox(const std::string& text, const std::string& caption, BoxStyle style,
                  const std::string& detail)
{
    wxWindow* owner = dialogOwner();
    GtkWindow* parent = owner ? GTK_WINDOW(owner->GetHandle()) : nullptr;
    const bool error = style.icon == BoxIcon::Error;
    const bool okCancel = style.buttons == BoxButtons::OkCancel;
    const auto flags = GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
    GtkWidget* box = gtk_message_dialog_new(
        parent, flags, error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
        okCancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    if (!detail.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", detail.c_str());
    }
    if (error) {
        GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), icon);
        G_GNUC_END_IGNORE_DEPRECATIONS
        gtk_widget_show(icon);
    }
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    // Closing an OK/Cancel box without a button is its Cancel.
    const bool cancelled =
        okCancel && (response == GTK_RESPONSE_CANCEL || response == GTK_RESPONSE_DELETE_EVENT);
    const Answer result = cancelled ? Answer::Cancel : Answer::Ok;
    logMessageBox(text, caption, style, detail, result);
    return result;
}

std::string toolkitFileDialog()
{
    if (testScriptActive()) {
        return scriptedOpenFile();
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

void endModalDialogs()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        if (dialog && dialog->IsModal()) {
            dialog->EndModal(wxID_CANCEL);
        }
    }
    // The message boxes are the toolkit's own, outside the framework's list.
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next) {
        GtkWidget* window = GTK_WIDGET(at->data);
        if (GTK_IS_MESSAGE_DIALOG(window) && gtk_window_get_modal(GTK_WINDOW(window))) {
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_DELETE_EVENT);
        }
    }
    g_list_free(windows);
}

BoxReporter toolkitMessageBoxes()
{
    return testScriptActive() ? scriptedMessageBox : toolkitBox;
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
