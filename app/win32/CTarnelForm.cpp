#include "app/win32/CTarnelForm.h"

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "platform/win32/CNamedMutex.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/ScreenDpi.h"
#include "res/ResourceIds.h"

namespace app::win32 {

using platform::win32::narrow;
using platform::win32::widen;

namespace {

constexpr int kMaxTypedName = 20;
constexpr COLORREF kDoneGreen = RGB(0, 255, 0);
constexpr int kTooltipWidth = 400;

// The named mutex every running instance holds (see CNamedMutex).
class CHeldInstance final : public IInstanceLock {
public:
    explicit CHeldInstance(std::unique_ptr<platform::win32::CNamedMutex> mutex)
        : m_mutex(std::move(mutex))
    {
    }

private:
    std::unique_ptr<platform::win32::CNamedMutex> m_mutex;
};

std::unique_ptr<IInstanceLock> lockInstance(const std::string& name, InstanceLockResult& result)
{
    using platform::win32::CNamedMutex;
    CNamedMutex::Result held = CNamedMutex::Result::Failed;
    auto mutex = CNamedMutex::create(name, held);
    result = held == CNamedMutex::Result::Acquired      ? InstanceLockResult::Acquired
             : held == CNamedMutex::Result::AlreadyHeld ? InstanceLockResult::AlreadyHeld
                                                        : InstanceLockResult::Failed;
    return mutex ? std::make_unique<CHeldInstance>(std::move(mutex)) : nullptr;
}

}  // namespace

CTarnelForm::CTarnelForm(CFrameController& frame, CTarnelDoc& document) : CUploadFormBase(frame)
{
    CTarnelView::Services services;
    services.clock =
        std::make_unique<platform::win32::CWin32Clock>([this] { return frameClosing(); });
    services.lockInstance = lockInstance;
    m_view = std::make_unique<CTarnelView>(*this, document, std::move(services));
}

// The view goes first (releasing programmer and lock), then the animations
// stop their threads, then the window's brush and font.
CTarnelForm::~CTarnelForm()
{
    m_view.reset();
    m_connectAnimation.stop();
    m_disconnectAnimation.stop();
    if (m_hwnd) {
        DestroyWindow(m_hwnd);
    }
    if (m_doneFont) {
        DeleteObject(m_doneFont);
    }
    if (m_doneBrush) {
        DeleteObject(m_doneBrush);
    }
    if (m_banner) {
        DeleteObject(m_banner);
    }
}

bool CTarnelForm::create(HINSTANCE instance, HWND parent, int top)
{
    m_hwnd = CreateDialogParamW(instance, MAKEINTRESOURCEW(res::IDD_TARNEL_FORM), parent,
                                dialogProc, reinterpret_cast<LPARAM>(this));
    if (!m_hwnd) {
        return false;
    }
    SetWindowPos(m_hwnd, nullptr, 0, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    attachControls();
    ShowWindow(m_hwnd, SW_SHOW);
    return true;
}

SIZE CTarnelForm::size() const
{
    RECT rect{};
    GetWindowRect(m_hwnd, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

HWND CTarnelForm::banner() const
{
    for (HWND child = GetWindow(m_hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
            return child;
        }
    }
    return nullptr;
}

SIZE CTarnelForm::bannerSize() const
{
    RECT rect{};
    if (HWND child = banner()) {
        GetWindowRect(child, &rect);
    }
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void CTarnelForm::scaleBanner()
{
    if (HWND child = banner()) {
        auto* shown = reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
        HBITMAP scaled = platform::win32::scaledBitmap(shown);
        if (scaled != shown) {
            // The control takes the size of its new picture.
            SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled));
            if (m_banner) {
                DeleteObject(m_banner);
            }
            m_banner = scaled;
        }
    }
}

void CTarnelForm::attachControls()
{
    scaleBanner();
    m_connectAnimation.attach(item(res::IDC_CONNECT_ANIMATION));
    m_disconnectAnimation.attach(item(res::IDC_DISCONNECT_ANIMATION));
    // Typing may not make the name longer than 20 characters; a longer name
    // that the program puts there stays whole.
    SendMessageW(item(res::IDC_FILE_NAME), EM_LIMITTEXT, kMaxTypedName, 0);

    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd,
                                nullptr, nullptr, nullptr);
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, kTooltipWidth);
    addTooltip(item(res::IDC_FILE_NAME));
    addTooltip(item(res::IDC_PORT));
    // The mouse rests on the drop-down box's edit field, a window of its own.
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (GetComboBoxInfo(item(res::IDC_PORT), &combo) && combo.hwndItem) {
        addTooltip(combo.hwndItem);
    }
}

void CTarnelForm::addTooltip(HWND control)
{
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CTarnelForm::setTooltip(HWND control, const std::string& text)
{
    if (!m_tooltip) {
        return;
    }
    std::wstring wide = widen(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
}

INT_PTR CALLBACK CTarnelForm::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CTarnelForm*>(lParam)->m_hwnd = dialog;
        return FALSE;  // the focus stays where the frame puts it
    }
    auto* form = reinterpret_cast<CTarnelForm*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return form ? form->handle(message, wParam, lParam) : FALSE;
}

INT_PTR CTarnelForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CTLCOLORSTATIC: {
            const auto control = reinterpret_cast<HWND>(lParam);
            if (m_doneBrush && GetDlgCtrlID(control) == res::IDC_DONE_TEXT) {
                SetBkColor(reinterpret_cast<HDC>(wParam), kDoneGreen);
                return reinterpret_cast<INT_PTR>(m_doneBrush);
            }
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == res::IDC_PORT && HIWORD(wParam) == CBN_SELCHANGE) {
                m_view->OnSelchangePort();
                return TRUE;
            }
            // Enter and Escape in the form's fields close nothing.
            return LOWORD(wParam) == res::IDOK || LOWORD(wParam) == platform::IDCANCEL;
        case WM_DESTROY:
            m_connectAnimation.stop();
            m_disconnectAnimation.stop();
            return FALSE;
        case WM_NCDESTROY:
            m_hwnd = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

HWND CTarnelForm::part(FormPart which) const
{
    switch (which) {
        case FormPart::DoneText:
            return item(res::IDC_DONE_TEXT);
        case FormPart::ConnectAnimation:
            return m_connectAnimation.hwnd();
        case FormPart::DisconnectAnimation:
            return m_disconnectAnimation.hwnd();
    }
    return nullptr;
}

CGifAnimationCtrl& CTarnelForm::animation(FormAnimation which)
{
    return which == FormAnimation::Connect ? m_connectAnimation : m_disconnectAnimation;
}

void CTarnelForm::show(FormPart which)
{
    ShowWindow(part(which), SW_SHOW);
}

void CTarnelForm::hide(FormPart which)
{
    ShowWindow(part(which), SW_HIDE);
}

void CTarnelForm::setProgressRange(int low, int high)
{
    SendMessageW(item(res::IDC_PROGRESS), PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void CTarnelForm::setProgressPosition(int position)
{
    SendMessageW(item(res::IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int CTarnelForm::progressPosition() const
{
    return static_cast<int>(SendMessageW(item(res::IDC_PROGRESS), PBM_GETPOS, 0, 0));
}

void CTarnelForm::setFileName(const std::string& name)
{
    SetWindowTextW(item(res::IDC_FILE_NAME), widen(name).c_str());
}

void CTarnelForm::setFileTooltip(const std::string& text)
{
    setTooltip(item(res::IDC_FILE_NAME), text);
}

int CTarnelForm::portCount() const
{
    return static_cast<int>(SendMessageW(item(res::IDC_PORT), CB_GETCOUNT, 0, 0));
}

int CTarnelForm::addPort(const std::string& name, int number)
{
    const std::wstring text = widen(name);
    const auto index =
        SendMessageW(item(res::IDC_PORT), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(item(res::IDC_PORT), CB_SETITEMDATA, static_cast<WPARAM>(index), number);
    return static_cast<int>(index);
}

void CTarnelForm::selectPort(int index)
{
    SendMessageW(item(res::IDC_PORT), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int CTarnelForm::selectedPort() const
{
    const auto index = SendMessageW(item(res::IDC_PORT), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

std::string CTarnelForm::portName(int index) const
{
    const auto length =
        SendMessageW(item(res::IDC_PORT), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(item(res::IDC_PORT), CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow(text);
}

void CTarnelForm::setPortTooltip(const std::string& text)
{
    setTooltip(item(res::IDC_PORT), text);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    if (GetComboBoxInfo(item(res::IDC_PORT), &combo) && combo.hwndItem) {
        setTooltip(combo.hwndItem, text);
    }
}

void CTarnelForm::setDoneBackground()
{
    if (!m_doneBrush) {
        m_doneBrush = CreateSolidBrush(kDoneGreen);
    }
    InvalidateRect(item(res::IDC_DONE_TEXT), nullptr, TRUE);
}

// Bold Arial, 16 pixels high.
void CTarnelForm::setDoneFont()
{
    if (!m_doneFont) {
        m_doneFont = CreateFontW(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, L"Arial");
    }
    SendMessageW(item(res::IDC_DONE_TEXT), WM_SETFONT, reinterpret_cast<WPARAM>(m_doneFont), TRUE);
}

int CTarnelForm::loadAnimation(FormAnimation which, const std::string& fileName)
{
    return animation(which).load(fileName.c_str());
}

void CTarnelForm::startAnimation(FormAnimation which)
{
    animation(which).start();
}

void CTarnelForm::stopAnimation(FormAnimation which)
{
    animation(which).stop();
}

}  // namespace app::win32
