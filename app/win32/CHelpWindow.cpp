#include "app/win32/CHelpWindow.h"

#include "platform/TestScript.h"
#include "platform/win32/ErrorText.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace app::win32 {

namespace {

constexpr wchar_t kHelpClass[] = L"TarnelHelp";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// At 96 dots per inch; scaled with the screen's.
constexpr int kTextWidth = 320;
constexpr int kBorder = 10;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

int scaled(int pixels, HWND window)
{
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : USER_DEFAULT_SCREEN_DPI;
    if (dc) {
        ReleaseDC(window, dc);
    }
    return MulDiv(pixels, dpi, USER_DEFAULT_SCREEN_DPI);
}

HFONT dialogFont()
{
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

CHelpWindow::CHelpWindow(HINSTANCE instance, HWND owner) : m_instance(instance), m_owner(owner) {}

// The owner's destruction takes the box with it first.
CHelpWindow::~CHelpWindow()
{
    if (m_hwnd && IsWindow(m_hwnd)) {
        DestroyWindow(m_hwnd);
    }
}

bool CHelpWindow::create()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = m_instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kHelpClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return false;
    }
    const std::wstring caption = platform::win32::widen(std::string(res::kHelpCaption));
    m_hwnd =
        CreateWindowExW(WS_EX_DLGMODALFRAME, kHelpClass, caption.c_str(), kStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, 100, 100, m_owner, nullptr, m_instance, nullptr);
    if (!m_hwnd) {
        return false;
    }
    m_text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                             10, 10, m_hwnd, nullptr, m_instance, nullptr);
    m_ok = CreateWindowExW(0, L"BUTTON", L"OK",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 10, 10,
                           m_hwnd, reinterpret_cast<HMENU>(INT_PTR{IDOK}), m_instance, nullptr);
    for (HWND child : {m_text, m_ok}) {
        if (child) {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
        }
    }
    return m_text && m_ok;
}

// The text's height at the box's width decides the box's.
void CHelpWindow::layOut(const std::wstring& text)
{
    const int border = scaled(kBorder, m_hwnd);
    const int width = scaled(kTextWidth, m_hwnd);
    const int buttonWidth = scaled(kButtonWidth, m_hwnd);
    const int buttonHeight = scaled(kButtonHeight, m_hwnd);
    RECT textBox{0, 0, width, 0};
    if (HDC dc = GetDC(m_text)) {
        HGDIOBJ before = SelectObject(dc, dialogFont());
        DrawTextW(dc, text.c_str(), -1, &textBox, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, before);
        ReleaseDC(m_text, dc);
    }
    const int textHeight = textBox.bottom - textBox.top;
    MoveWindow(m_text, border, border, width, textHeight, TRUE);
    MoveWindow(m_ok, border + (width - buttonWidth) / 2, 2 * border + textHeight, buttonWidth,
               buttonHeight, TRUE);
    RECT outer{0, 0, width + 2 * border, textHeight + buttonHeight + 3 * border};
    AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    // Beside the owner, so the form stays in view (and can be clicked in
    // context help).
    RECT owner{};
    GetWindowRect(m_owner, &owner);
    SetWindowPos(m_hwnd, nullptr, owner.right + border, owner.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHelpWindow::showText(const std::string& text)
{
    if (!m_hwnd && !create()) {
        return;
    }
    const std::wstring wide = platform::win32::widen(text);
    SetWindowTextW(m_text, wide.c_str());
    layOut(wide);
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    // The box itself takes the keys: Enter and Escape close it.
    SetFocus(m_hwnd);
    platform::testLog("help\t" + platform::escapeForLog(text));
}

LRESULT CALLBACK CHelpWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                ShowWindow(window, SW_HIDE);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                ShowWindow(window, SW_HIDE);
                return 0;
            }
            break;
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace app::win32
