#include "app/win32/CMainFrame.h"

#include <algorithm>
#include <vector>

#include "app/CTarnelView.h"
#include "app/win32/CAboutDlg.h"
#include "app/win32/CHelpWindow.h"
#include "app/win32/CTarnelApp.h"
#include "app/win32/CTarnelForm.h"
#include "platform/win32/CRecentFileList.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/ModalLoops.h"
#include "platform/win32/ScreenDpi.h"
#include "res/Resources.h"
#include "res/StringTable.h"

namespace app::win32 {

using platform::win32::widen;

namespace {

constexpr wchar_t kFrameClass[] = L"TarnelMainFrame";
constexpr int kFramePosition = 100;
constexpr int kFrameWidth = 290;
constexpr int kFrameHeight = 295;
// A caption with a system menu and close box: no resizing border, no
// minimise or maximise box.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kFrameClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The frame's place and size, given for 96 dots per inch, grow with the
// screen's as the dialog-unit form inside does (see ScreenDpi.h).
int scaled(int pixels)
{
    return platform::win32::scaledToScreen(pixels);
}

}  // namespace

CMainFrame::CMainFrame(CTarnelApp& app, CTarnelDoc& document)
    : m_app(app), m_controller(*this, document)
{
}

CMainFrame::~CMainFrame()
{
    if (m_hwnd) {
        DestroyWindow(m_hwnd);
    }
    m_controller.setView(nullptr);
    m_form.reset();
    if (m_accelerators) {
        DestroyAcceleratorTable(m_accelerators);
    }
    if (m_toolbarImages) {
        DeleteObject(m_toolbarImages);
    }
}

bool CMainFrame::create(HINSTANCE instance)
{
    m_instance = instance;
    if (!registerWindowClass(instance, windowProc)) {
        return false;
    }
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    m_accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(res::IDR_MAINFRAME));
    const std::wstring title = widen(std::string(res::documentStringField(res::DOC_WINDOW_TITLE)));
    HWND window = CreateWindowExW(
        0, kFrameClass, title.c_str(), kFrameStyle, scaled(kFramePosition), scaled(kFramePosition),
        scaled(kFrameWidth), scaled(kFrameHeight), nullptr, menu, instance, this);
    if (!window) {
        if (menu) {
            DestroyMenu(menu);
        }
        return false;
    }
    platform::win32::setMessageRoute({m_hwnd, m_accelerators, nullptr, {}});
    return true;
}

bool CMainFrame::createForm(HINSTANCE instance, CTarnelDoc& document, platform::BoxReporter boxes)
{
    RECT bar{};
    GetWindowRect(m_toolBar, &bar);
    auto form = std::make_unique<CTarnelForm>(m_controller, document, std::move(boxes));
    if (!form->create(instance, m_hwnd, bar.bottom - bar.top)) {
        return false;
    }
    m_form = std::move(form);
    m_controller.setView(&m_form->view());
    platform::win32::setMessageRoute(
        {m_hwnd, m_accelerators, m_form->hwnd(), [this] { return holdsModalLoops(); }});
    return true;
}

LRESULT CALLBACK CMainFrame::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* frame =
            static_cast<CMainFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        frame->m_hwnd = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    }
    auto* frame = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!frame) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return frame->handle(message, wParam, lParam);
}

LRESULT CMainFrame::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CREATE:
            return OnCreate() ? 0 : -1;
        case WM_COMMAND:
            // Menu items, accelerators and toolbar buttons alike.
            if (lParam == 0 || reinterpret_cast<HWND>(lParam) == m_toolBar) {
                m_controller.routeCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_INITMENUPOPUP:
            m_controller.updateMenus();
            return 0;
        // While a run is on, the menus and moves that would start one of the
        // system's modal loops are refused; Alt+F4 and the close box work.
        case WM_SYSCOMMAND:
            if (holdsModalLoops() && platform::win32::startsModalLoop(wParam)) {
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (holdsModalLoops()) {
                return 0;
            }
            break;
        case WM_NCLBUTTONDOWN:
            // The close box tracks the button in a loop of its own until it
            // is let go: the close comes with the release instead.
            if (holdsModalLoops() && wParam == HTCLOSE) {
                return 0;
            }
            break;
        case WM_NCLBUTTONUP:
            if (holdsModalLoops() && wParam == HTCLOSE) {
                PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
                return 0;
            }
            break;
        case WM_NOTIFY:
            return onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (m_contextHelp) {
                POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                ClientToScreen(m_hwnd, &point);
                endContextHelp(point, message == WM_LBUTTONDOWN);
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            m_contextHelp = false;
            break;
        case WM_SETCURSOR:
            if (m_contextHelp) {
                SetCursor(LoadCursorW(nullptr, IDC_HELP));
                return TRUE;
            }
            break;
        case WM_SETFOCUS:
            // The form takes the keyboard, at its first field, as a form
            // view in its frame does.
            if (m_form && m_form->hwnd()) {
                if (HWND first = GetNextDlgTabItem(m_form->hwnd(), nullptr, FALSE)) {
                    SetFocus(first);
                    return 0;
                }
            }
            break;
        case WM_CLOSE:
            // Held back while a run is on the stack (see CFrameController).
            m_controller.OnClose();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_DPICHANGED: {
            // Moved to a screen of another density: the size the system proposes.
            const auto* proposed = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(m_hwnd, nullptr, proposed->left, proposed->top,
                         proposed->right - proposed->left, proposed->bottom - proposed->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_NCDESTROY:
            m_hwnd = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// The toolbar of IDR_MAINFRAME: flat, with tooltips, at the top.
bool CMainFrame::OnCreate()
{
    m_toolBar = CreateWindowExW(
        0, TOOLBARCLASSNAMEW, nullptr,
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0, m_hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(res::AFX_IDW_TOOLBAR)), m_instance, nullptr);
    if (!m_toolBar) {
        return false;
    }
    SendMessageW(m_toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const int size = platform::win32::scaledToScreen(res::kToolbarImageSize);
    SendMessageW(m_toolBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(size, size));
    int images = 0;
    for (const auto& button : res::toolbar()) {
        images = button.image + 1 > images ? button.image + 1 : images;
    }
    TBADDBITMAP strip{m_instance, static_cast<UINT_PTR>(res::IDR_MAINFRAME)};
    if (size != res::kToolbarImageSize) {
        // The strip with the buttons' colours mapped, as the toolbar maps
        // one of the resources, at the screen's density.
        HBITMAP mapped = CreateMappedBitmap(m_instance, res::IDR_MAINFRAME, 0, nullptr, 0);
        m_toolbarImages = platform::win32::scaledBitmap(mapped);
        if (mapped && m_toolbarImages != mapped) {
            DeleteObject(mapped);
        }
        strip = {nullptr, reinterpret_cast<UINT_PTR>(m_toolbarImages)};
    }
    if (SendMessageW(m_toolBar, TB_ADDBITMAP, static_cast<WPARAM>(images),
                     reinterpret_cast<LPARAM>(&strip)) == -1) {
        return false;
    }
    std::vector<TBBUTTON> buttons;
    for (const auto& button : res::toolbar()) {
        TBBUTTON b{};
        if (button.command == 0) {
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = button.image;
            b.idCommand = button.command;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
        }
        buttons.push_back(b);
    }
    if (!SendMessageW(m_toolBar, TB_ADDBUTTONSW, buttons.size(),
                      reinterpret_cast<LPARAM>(buttons.data()))) {
        return false;
    }
    SendMessageW(m_toolBar, TB_AUTOSIZE, 0, 0);
    return true;
}

LRESULT CMainFrame::onNotify(const NMHDR& header)
{
    // A toolbar button's tooltip: the second half of its command's prompt.
    if (header.code == TTN_GETDISPINFOW) {
        auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        m_tooltipText = widen(std::string(res::tooltipOf(static_cast<int>(header.idFrom))));
        info.lpszText = m_tooltipText.data();
        info.hinst = nullptr;
    }
    return 0;
}

CTarnelView* CMainFrame::GetActiveView() const
{
    return m_form ? &m_form->view() : nullptr;
}

SIZE CMainFrame::toolButtonSize() const
{
    const auto size = static_cast<DWORD>(SendMessageW(m_toolBar, TB_GETBUTTONSIZE, 0, 0));
    return SIZE{LOWORD(size), HIWORD(size)};
}

bool CMainFrame::holdsModalLoops() const
{
    const CTarnelView* view = GetActiveView();
    return view && view->isRunning();
}

int CMainFrame::focusedControl() const
{
    HWND focus = GetFocus();
    int id = focus ? GetDlgCtrlID(focus) : 0;
    // The drop-down box's edit field is the box's own child.
    if (focus && id != res::IDC_PORT && GetParent(focus) &&
        GetDlgCtrlID(GetParent(focus)) == res::IDC_PORT) {
        id = res::IDC_PORT;
    }
    return id;
}

// Context help mode: the next click picks the part of the window to explain.
void CMainFrame::startContextHelp()
{
    m_contextHelp = true;
    SetCapture(m_hwnd);
    SetCursor(LoadCursorW(nullptr, IDC_HELP));
}

void CMainFrame::endContextHelp(POINT screenPoint, bool pick)
{
    m_contextHelp = false;
    ReleaseCapture();
    if (!pick) {
        return;
    }
    HWND target = WindowFromPoint(screenPoint);
    int id = 0;
    for (HWND w = target; w && w != m_hwnd; w = GetParent(w)) {
        const int candidate = GetDlgCtrlID(w);
        if (!res::helpText(candidate).empty()) {
            id = candidate;
            break;
        }
    }
    showHelp(id);
}

// Modeless, so that an upload goes on while it is read.
void CMainFrame::showHelp(int id)
{
    if (!m_help) {
        m_help = std::make_unique<CHelpWindow>(m_instance, m_hwnd);
    }
    m_help->showText(std::string(res::helpTopic(id)));
}

void CMainFrame::OnDestroy()
{
    m_controller.OnDestroy();
    platform::win32::setMessageRoute({});
    PostQuitMessage(0);
}

std::string CMainFrame::openFileDialog()
{
    return platform::win32::openFileDialog();
}

// Paths are kept with "/" inside, as the toolkit-neutral layers split them;
// the system takes either separator.
std::string CMainFrame::documentPath(const std::string& path) const
{
    std::string inside = path;
    std::replace(inside.begin(), inside.end(), '\\', '/');
    return inside;
}

void CMainFrame::addRecentFile(const std::string& path)
{
    m_app.recentFiles()->add(path);
}

void CMainFrame::setTitle(const std::string& title)
{
    SetWindowTextW(m_hwnd, widen(title).c_str());
}

void CMainFrame::enableMenuItem(int commandId, bool enabled)
{
    if (HMENU menu = m_hwnd ? GetMenu(m_hwnd) : nullptr) {
        EnableMenuItem(menu, static_cast<UINT>(commandId),
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// Only a change: the button would flicker otherwise.
void CMainFrame::enableTool(int commandId, bool enabled)
{
    if (!m_toolBar) {
        return;
    }
    const bool shown =
        SendMessageW(m_toolBar, TB_ISBUTTONENABLED, static_cast<WPARAM>(commandId), 0) != 0;
    if (enabled != shown) {
        SendMessageW(m_toolBar, TB_ENABLEBUTTON, static_cast<WPARAM>(commandId),
                     MAKELPARAM(enabled ? TRUE : FALSE, 0));
    }
}

void CMainFrame::dispatchPending(const std::function<bool()>& stop)
{
    platform::win32::pumpPending(stop);
}

bool CMainFrame::dispatching() const
{
    return platform::win32::isPumping();
}

void CMainFrame::closeWindow()
{
    PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void CMainFrame::postClose()
{
    if (m_hwnd) {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
    }
}

void CMainFrame::destroyWindow()
{
    DestroyWindow(m_hwnd);
}

void CMainFrame::showAbout()
{
    CAboutDlg about(m_instance, m_hwnd);
    about.DoModal();
}

}  // namespace app::win32
