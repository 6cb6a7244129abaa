#include "app/win32/CTarnelApp.h"

#include "app/CTarnelDoc.h"
#include "app/win32/CMainFrame.h"
#include "app/win32/CTarnelForm.h"
#include "platform/TestScript.h"
#include "platform/win32/CRecentFileList.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/MessagePump.h"

namespace app::win32 {

namespace {

constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
constexpr int kRecentFiles = 4;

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
    platform::win32::installSystemMessageBox();
    platform::win32::setDialogOwner([this] { return m_frame ? m_frame->hwnd() : nullptr; });

    m_document = std::make_unique<CTarnelDoc>();
    auto frame = std::make_unique<CMainFrame>(*this, *m_document);
    if (!frame->create(m_instance) || !frame->createForm(m_instance, *m_document)) {
        m_document.reset();
        return false;
    }
    m_frame = std::move(frame);

    m_frame->controller().processCommandLine(path);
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
            m_frame->controller().onIdle();
        }
    });
}

}  // namespace app::win32
