#include "app/wx/CTarnelApp.h"

#include <wx/icon.h>
#include <wx/iconbndl.h>

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/wx/CAboutDlg.h"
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

std::string afterLastSlash(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CTarnelApp::CTarnelApp() = default;
CTarnelApp::~CTarnelApp() = default;

void CTarnelApp::initialise()
{
    SetAppName("Tarnel");
    m_recentFiles =
        std::make_unique<platform::gui::CRecentFileList>(kRegistryKey, "Tarnel", kRecentFiles);
    platform::gui::installToolkitMessageBox();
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
    m_document = std::make_unique<CTarnelDoc>();
    auto* frame = new CMainFrame(*this);
    if (!frame->OnCreate()) {
        frame->Destroy();
        m_document.reset();
        return false;
    }
    m_frame = frame;
    frame->SetIcons(applicationIcons());
    auto* form = new CTarnelForm(*frame, *m_document, m_clockFactory ? m_clockFactory() : nullptr);
    frame->setForm(form);
    SetTopWindow(frame);

    if (path) {
        m_document->OnOpenDocument(*path);
        m_document->SetPathName(*path);
        m_recentFiles->add(*path);
    } else {
        m_document->OnNewDocument();
    }
    updateTitle();
    form->view().OnInitialUpdate();

    frame->updateCommands();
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

void CTarnelApp::OnAppAbout()
{
    CAboutDlg about(m_frame);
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
    const std::string path = platform::gui::openFileDialog();
    if (!path.empty()) {
        OpenDocumentFile(path);
    }
}

void CTarnelApp::OpenDocumentFile(const std::string& path)
{
    if (!m_document || !m_frame) {
        return;
    }
    m_document->OnOpenDocument(path);
    m_document->SetPathName(path);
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
    m_frame->SetTitle(wxString::FromUTF8(
        title + " - " + std::string(res::documentStringField(res::DOC_WINDOW_TITLE))));
}

}  // namespace app::gui
