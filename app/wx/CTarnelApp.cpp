#include "app/wx/CTarnelApp.h"

#include <wx/icon.h>
#include <wx/iconbndl.h>

#include "app/CTarnelDoc.h"
#include "app/wx/CMainFrame.h"
#include "app/wx/CTarnelForm.h"
#include "platform/TestScript.h"
#include "platform/wx/Dialogs.h"
#include "platform/wx/Interrupts.h"
#include "platform/wx/MessagePump.h"
#include "platform/wx/RecentFileList.h"
#include "res/Resources.h"

namespace app::gui {

namespace {

constexpr const char* kRegistryKey = "Local AppWizard-Generated Applications";
constexpr int kRecentFiles = 4;
// As the command line ends an interrupted upload.
constexpr int kExitInterrupted = 130;

wxIconBundle applicationIcons()
{
    wxIconBundle bundle;
    for (const char* const* picture : {res::iconPicture32(), res::iconPicture16()}) {
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(picture));
        bundle.AddIcon(icon);
    }
    return bundle;
}

}  // namespace

CTarnelApp::CTarnelApp() = default;
CTarnelApp::~CTarnelApp() = default;

void CTarnelApp::initialise()
{
    SetAppName("Tarnel");
    m_recentFiles =
        std::make_unique<platform::gui::CRecentFileList>(kRegistryKey, "Tarnel", kRecentFiles);
    m_boxes = platform::gui::toolkitMessageBoxes();
}

bool CTarnelApp::InitInstance()
{
    initialise();
    platform::gui::catchInterrupts([this](int signal) { onInterrupt(signal); });
    std::optional<std::string> path;
    if (argc > 1) {
        path = argv[1].utf8_string();
    }
    return createShell(path);
}

bool CTarnelApp::createShell(const std::optional<std::string>& path)
{
    m_document = std::make_unique<CTarnelDoc>(m_boxes);
    auto* frame = new CMainFrame(*this, *m_document);
    if (!frame->OnCreate()) {
        frame->Destroy();
        m_document.reset();
        return false;
    }
    m_frame = frame;
    frame->SetIcons(applicationIcons());
    auto* form =
        new CTarnelForm(*frame, *m_document, m_clockFactory ? m_clockFactory() : nullptr, m_boxes);
    frame->setForm(form);
    SetTopWindow(frame);

    frame->controller().processCommandLine(path);
    frame->Show();
    const wxSize outer = frame->GetSize();
    const wxSize client = frame->GetClientSize();
    platform::testLog("ready\tframe " + std::to_string(outer.x) + "x" + std::to_string(outer.y) +
                      "\tform " + std::to_string(client.x) + "x" + std::to_string(client.y));
    return true;
}

int CTarnelApp::OnRun()
{
    const int code = wxApp::OnRun();
    return m_interrupted ? kExitInterrupted : code;
}

void CTarnelApp::onInterrupt(int signal)
{
    m_interrupted = true;
    platform::testLog("signal\t" + std::to_string(signal));
    // A modal loop on the stack must end for the close to come through.
    platform::gui::endModalDialogs();
    if (m_frame) {
        m_frame->Close();
    } else {
        ExitMainLoop();
    }
    // The signal came by no window event: idle time, which deletes the
    // closed frame and so ends the loop, must be asked for.
    wxWakeUpIdle();
}

int CTarnelApp::OnExit()
{
    m_document.reset();
    m_recentFiles.reset();
    return wxApp::OnExit();
}

void CTarnelApp::ExitMainLoop()
{
    platform::gui::setQuitRequested();
    wxApp::ExitMainLoop();
}

}  // namespace app::gui
