#pragma once

#include <string>

#include "platform/win32/WinApi.h"

namespace app::win32 {

// The help box, "Tarnel Help": the text of one help topic and OK. It is
// modeless, a window of the frame's thread without a loop of its own:
// while it is open the pump goes on (an upload keeps sending), and a
// further Help command shows its topic in the same box. OK, Enter, Escape
// and the close box hide it.
class CHelpWindow {
public:
    CHelpWindow(HINSTANCE instance, HWND owner);
    ~CHelpWindow();
    CHelpWindow(const CHelpWindow&) = delete;
    CHelpWindow& operator=(const CHelpWindow&) = delete;

    // Shows the text beside the owner, brings the box to the front and
    // logs it for tests.
    void showText(const std::string& text);
    HWND hwnd() const { return m_hwnd; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool create();
    void layOut(const std::wstring& text);

    HINSTANCE m_instance;
    HWND m_owner;
    HWND m_hwnd = nullptr;
    HWND m_text = nullptr;
    HWND m_ok = nullptr;
};

}  // namespace app::win32
