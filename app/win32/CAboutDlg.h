#pragma once

#include "platform/win32/WinApi.h"

namespace app::win32 {

// The About box: the template IDD_ABOUTBOX, modal, closed by OK.
class CAboutDlg {
public:
    CAboutDlg(HINSTANCE instance, HWND owner) : m_instance(instance), m_owner(owner) {}
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE m_instance;
    HWND m_owner;
};

}  // namespace app::win32
