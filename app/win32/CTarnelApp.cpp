#include "app/win32/CTarnelApp.h"

#include <algorithm>

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/win32/CAboutDlg.h"
#include "app/win32/CMainFrame.h"
#include "app/win32/CTarnelForm.h"
#include "platform/TestScript.h"
#include "platform/win32/CRecentFileList.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/MessagePump.h"
#include "res/Resources.h"

namespace app::win32 {

namespace {

constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
constexpr int kRecentFiles = 4;

// Paths are kept with "/" inside, as the toolkit-neutral layers split them;
// the system takes either separator.
std::string insidePath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string afterLastSlash(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CTarnelApp::CTarnelApp(HINSTANCE instance) : m_instance(instance) {}

CTarnelApp::~CTarnelApp()
{
    m_frame.reset();
    m_document.reset();
}

bool CTarnelApp::InitInstance(const std::optional<std::string>& path)
{
    m_recentFiles =
        std::make_unique<platform::win32::CRecentFileList>(kRegistryKey, "Tarnel", kRecentFiles);
    platform::win32::setDialogOwner([this] { return m_frame ? m_frame->hwnd() : nullptr; });

    const platform::BoxReporter boxes = platform::win32::systemMessageBoxes();
    m_document = std::make_unique<CTarnelDoc>(boxes);
    auto frame = std::make_unique<CMainFrame>(*this);
    if (!frame->create(m_instance) || !frame->createForm(m_instance, *m_document, boxes)) {
        m_document.reset();
        return false;
    }
    m_frame = std::move(frame);

    if (path) {
        const std::string inside = insidePath(*path);
        m_document->OnOpenDocument(inside);
        m_document->SetPathName(inside);
        m_recentFiles->add(*path);
    } else {
        m_document->OnNewDocument();
    }
    updateTitle();
    m_frame->form()->view().OnInitialUpdate();

    m_frame->updateCommands();
    // The frame may have gone already: Cancel in a box of the initial update.
    if (!m_frame->hwnd()) {
        return true;
    }
    ShowWindow(m_frame->hwnd(), SW_SHOW);
    UpdateWindow(m_frame->hwnd());
    RECT outer{};
    RECT client{};
    GetWindowRect(m_frame->hwnd(), &outer);
    GetClientRect(m_frame->hwnd(), &client);
    const SIZE banner = m_frame->form() ? m_frame->form()->bannerSize() : SIZE{};
    const SIZE button = m_frame->toolButtonSize();
    platform::testLog("ready\tframe " + std::to_string(outer.right - outer.left) + "x" +
                      std::to_string(outer.bottom - outer.top) + "\tform " +
                      std::to_string(client.right) + "x" + std::to_string(client.bottom) +
                      "\tbanner " + std::to_string(banner.cx) + "x" + std::to_string(banner.cy) +
                      "\ttool " + std::to_string(button.cx) + "x" + std::to_string(button.cy));
    return true;
}

int CTarnelApp::run()
{
    return platform::win32::runMessageLoop([this] {
        if (m_frame) {
            m_frame->onIdle();
        }
    });
}

void CTarnelApp::OnAppAbout()
{
    CAboutDlg about(m_instance, m_frame ? m_frame->hwnd() : nullptr);
    about.DoModal();
}

// The memory image is never replaced under a running upload.
void CTarnelApp::OnFileOpen()
{
    CTarnelView* view = m_frame ? m_frame->GetActiveView() : nullptr;
    if (!m_document || !view || !view->fileOpenEnabled()) {
        return;
    }
    view->resetDisplay();
    const std::string path = platform::win32::openFileDialog();
    if (!path.empty()) {
        OpenDocumentFile(path);
    }
}

void CTarnelApp::OpenDocumentFile(const std::string& path)
{
    if (!m_document || !m_frame) {
        return;
    }
    const std::string inside = insidePath(path);
    m_document->OnOpenDocument(inside);
    m_document->SetPathName(inside);
    m_recentFiles->add(path);
    updateTitle();
    if (CTarnelView* view = m_frame->GetActiveView()) {
        view->OnInitialUpdate();
    }
    m_frame->updateCommands();
}

void CTarnelApp::closeDocument()
{
    if (m_document) {
        m_document->OnCloseDocument();
    }
}

void CTarnelApp::updateTitle()
{
    const std::string& path = m_document->GetPathName();
    const std::string title = path.empty() ? "Unbenannt" : afterLastSlash(path);
    SetWindowTextW(m_frame->hwnd(),
                   platform::win32::widen(
                       title + " - " + std::string(res::documentStringField(res::DOC_WINDOW_TITLE)))
                       .c_str());
}

}  // namespace app::win32
