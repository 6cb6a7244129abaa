#include "platform/win32/Dialogs.h"

#include <utility>

#include "platform/ScriptedDialogs.h"
#include "platform/TestScript.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WindowValues.h"

namespace platform::win32 {
namespace {

std::function<HWND()>& owner()
{
    static std::function<HWND()> o;
    return o;
}

Answer systemBox(const std::string& text, const std::string& caption, BoxStyle style,
                 const std::string& detail)
{
    const std::string shown = detail.empty() ? text : text + "\n\n" + detail;
    const int answer = MessageBoxW(dialogOwner(), widen(shown).c_str(), widen(caption).c_str(),
                                   messageBoxStyle(style));
    const Answer result = answerOf(answer, style);
    logMessageBox(text, caption, style, detail, result);
    return result;
}

}  // namespace

void setDialogOwner(std::function<HWND()> o)
{
    owner() = std::move(o);
}

HWND dialogOwner()
{
    HWND window = owner() ? owner()() : nullptr;
    return window && IsWindowVisible(window) ? window : nullptr;
}

BoxReporter systemMessageBoxes()
{
    return testScriptActive() ? scriptedMessageBox : systemBox;
}

std::string openFileDialog()
{
    if (testScriptActive()) {
        return scriptedOpenFile();
    }
    // The document string names no filter: the dialog offers all files.
    static const wchar_t kFilter[] = L"Alle Dateien (*.*)\0*.*\0";
    const std::wstring title = widen("Öffnen");
    wchar_t file[32768] = L"";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = dialogOwner();
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = static_cast<DWORD>(std::size(file));
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&dialog)) {
        return {};
    }
    return narrow(file);
}

}  // namespace platform::win32
