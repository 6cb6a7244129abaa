#include "app/CFrameController.h"

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/FileTitle.h"
#include "app/IFrameHost.h"
#include "res/Resources.h"

namespace app {

namespace {

// The commands of the menus whose state follows the document.
constexpr int kMenuCommands[] = {res::ID_UPLOAD, res::ID_FILE_OPEN, res::ID_APP_ABOUT};

}  // namespace

CFrameController::CFrameController(IFrameHost& host, CTarnelDoc& document)
    : m_host(host), m_document(document)
{
}

void CFrameController::processCommandLine(const std::optional<std::string>& path)
{
    if (path) {
        const std::string inside = m_host.documentPath(*path);
        m_document.OnOpenDocument(inside);
        m_document.SetPathName(inside);
        m_host.addRecentFile(*path);
    } else {
        m_document.OnNewDocument();
    }
    showDocument();
}

// The memory image is never replaced under a running upload.
void CFrameController::OnFileOpen()
{
    if (!m_view || !m_view->fileOpenEnabled()) {
        return;
    }
    m_view->resetDisplay();
    const std::string path = m_host.openFileDialog();
    if (!path.empty()) {
        OpenDocumentFile(path);
    }
}

void CFrameController::OpenDocumentFile(const std::string& path)
{
    const std::string inside = m_host.documentPath(path);
    m_document.OnOpenDocument(inside);
    m_document.SetPathName(inside);
    m_host.addRecentFile(path);
    showDocument();
}

void CFrameController::showDocument()
{
    updateTitle();
    if (m_view) {
        m_view->OnInitialUpdate();
    }
    updateCommands();
}

void CFrameController::updateTitle()
{
    const std::string& path = m_document.GetPathName();
    const std::string title = path.empty() ? "Unbenannt" : afterLastSlash(path);
    m_host.setTitle(title + " - " + std::string(res::documentStringField(res::DOC_WINDOW_TITLE)));
}

bool CFrameController::isCommandEnabled(int commandId) const
{
    switch (commandId) {
        case res::ID_UPLOAD:
            return m_view && m_view->uploadEnabled();
        case res::ID_FILE_OPEN:
            return m_view && m_view->fileOpenEnabled();
        case res::ID_APP_ABOUT:
            return !m_view || m_view->aboutEnabled();
        default:
            return true;
    }
}

void CFrameController::routeCommand(int commandId)
{
    if (isCommandEnabled(commandId)) {
        runCommand(commandId);
    }
}

void CFrameController::runCommand(int commandId)
{
    switch (commandId) {
        case res::ID_UPLOAD:
            if (m_view) {
                m_view->OnUpload();
            }
            break;
        case res::ID_FILE_OPEN:
            OnFileOpen();
            break;
        case res::ID_APP_ABOUT:
            m_host.showAbout();
            break;
        case res::ID_APP_EXIT:
            m_host.closeWindow();
            break;
        case res::ID_HELP_FINDER:
        case res::ID_DEFAULT_HELP:
            m_host.showHelp(0);
            break;
        case res::ID_HELP:
            // Help on the current task: the part of the form that has the focus.
            m_host.showHelp(m_host.focusedControl());
            break;
        case res::ID_CONTEXT_HELP:
            m_host.startContextHelp();
            break;
        default:
            break;
    }
}

void CFrameController::updateCommands()
{
    updateMenus();
    for (const auto& button : res::toolbar()) {
        if (button.command != 0) {
            m_host.enableTool(button.command, isCommandEnabled(button.command));
        }
    }
}

void CFrameController::updateMenus()
{
    for (int id : kMenuCommands) {
        m_host.enableMenuItem(id, isCommandEnabled(id));
    }
}

void CFrameController::onIdle()
{
    if (!m_host.dispatching() && !m_closing) {
        updateCommands();
    }
}

void CFrameController::pumpMessages()
{
    m_host.dispatchPending([this] { return m_closing; });
}

bool CFrameController::OnClose()
{
    m_closing = true;
    if (m_view) {
        m_view->OnClose();
    }
    if (m_view && m_view->isRunning()) {
        m_destroyPending = true;
        return false;
    }
    completeClose();
    return true;
}

void CFrameController::completeClose()
{
    m_destroyPending = false;
    m_document.OnCloseDocument();
    m_host.destroyWindow();
}

void CFrameController::OnDestroy()
{
    m_closing = true;
    if (m_view) {
        m_view->OnDestroy();
    }
}

void CFrameController::requestClose()
{
    m_host.postClose();
}

void CFrameController::onRunFinished()
{
    if (m_destroyPending) {
        completeClose();
    }
}

}  // namespace app
