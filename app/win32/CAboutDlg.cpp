#include "app/win32/CAboutDlg.h"

#include "res/ResourceIds.h"

namespace app::win32 {

INT_PTR CAboutDlg::DoModal()
{
    return DialogBoxParamW(m_instance, MAKEINTRESOURCEW(res::IDD_ABOUTBOX), m_owner, dialogProc, 0);
}

INT_PTR CALLBACK CAboutDlg::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace app::win32
