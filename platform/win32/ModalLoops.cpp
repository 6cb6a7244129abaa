#include "platform/win32/ModalLoops.h"

namespace platform::win32 {

bool startsModalLoop(WPARAM sysCommand)
{
    switch (sysCommand & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
        case SC_KEYMENU:
        case SC_MOUSEMENU:
            return true;
        default:
            return false;
    }
}

bool opensModalLoop(const MSG& message)
{
    switch (message.message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
        case WM_NCRBUTTONDBLCLK:
        case WM_SYSCHAR:
            return true;
        case WM_KEYDOWN:
        case WM_KEYUP:
            return message.wParam == VK_APPS;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return message.wParam == VK_MENU || message.wParam == VK_F10 ||
                   message.wParam == VK_APPS;
        default:
            return false;
    }
}

}  // namespace platform::win32
