#include "app/wx/CMainFrame.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/wx/CAboutDlg.h"
#include "app/wx/CHelpWindow.h"
#include "app/wx/CTarnelApp.h"
#include "app/wx/CTarnelForm.h"
#include "platform/wx/Accelerators.h"
#include "platform/wx/CommandIds.h"
#include "platform/wx/Dialogs.h"
#include "platform/wx/MessagePump.h"
#include "platform/wx/RecentFileList.h"
#include "res/Resources.h"
#include "res/StringTable.h"

namespace app::gui {

using platform::gui::fromToolkitId;
using platform::gui::toToolkitId;

namespace {

constexpr int kFramePosition = 100;

wxString fromView(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

}  // namespace

// Fixed place; a caption with a close box only: no resizing, no minimise or
// maximise box.
CMainFrame::CMainFrame(CTarnelApp& app, CTarnelDoc& document)
    : wxFrame(nullptr, wxID_ANY, fromView(res::documentStringField(res::DOC_WINDOW_TITLE)),
              wxPoint(kFramePosition, kFramePosition), wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_app(app),
      m_controller(*this, document)
{
    // Menu items, shortcuts and toolbar buttons alike.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        m_controller.routeCommand(fromToolkitId(event.GetId()));
    });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
        m_controller.updateMenus();
        event.Skip();
    });
    Bind(wxEVT_HELP, [this](wxHelpEvent& event) {
        wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
        showHelp(target ? target->GetId() : 0);
    });
    // Context help mode: the frame holds the mouse until the next click.
    Bind(wxEVT_LEFT_DOWN,
         [this](wxMouseEvent& event) { m_contextHelp ? endContextHelp(true) : event.Skip(); });
    Bind(wxEVT_RIGHT_DOWN,
         [this](wxMouseEvent& event) { m_contextHelp ? endContextHelp(false) : event.Skip(); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { endContextHelp(false); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (m_contextHelp && event.GetKeyCode() == WXK_ESCAPE) {
            endContextHelp(false);
            return;
        }
        event.Skip();
    });
}

bool CMainFrame::OnCreate()
{
    auto* menuBar = new wxMenuBar;
    for (const auto& popup : res::mainMenu()) {
        auto* menu = new wxMenu;
        for (const auto& item : popup.items) {
            if (item.command == 0) {
                menu->AppendSeparator();
            } else {
                menu->Append(toToolkitId(item.command), fromView(item.label),
                             fromView(res::loadString(item.command)
                                          .substr(0, res::loadString(item.command).find('\n'))));
            }
        }
        menuBar->Append(menu, fromView(popup.label));
    }
    SetMenuBar(menuBar);

    std::vector<wxAcceleratorEntry> entries;
    for (const auto& accel : res::accelerators()) {
        entries.push_back(platform::gui::toolkitAccelerator(accel));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));

    m_toolBar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, toToolkitId(res::AFX_IDW_TOOLBAR));
    if (!m_toolBar) {
        return false;
    }
    const wxBitmap strip(res::toolbarPicture());
    if (!strip.IsOk()) {
        return false;
    }
    const int size = res::kToolbarImageSize;
    m_toolBar->SetToolBitmapSize(wxSize(size, size));
    for (const auto& button : res::toolbar()) {
        if (button.command == 0) {
            m_toolBar->AddSeparator();
            continue;
        }
        const wxBitmap image = strip.GetSubBitmap(wxRect(button.image * size, 0, size, size));
        m_toolBar->AddTool(toToolkitId(button.command), wxEmptyString, image,
                           fromView(res::tooltipOf(button.command)));
    }
    return m_toolBar->Realize();
}

void CMainFrame::setForm(CTarnelForm* form)
{
    m_form = form;
    m_controller.setView(&form->view());
    // The smallest frame that shows the whole form below menu and toolbar.
    SetClientSize(form->formSize());
    form->SetSize(wxRect(wxPoint(0, 0), form->formSize()));
    const wxSize outer = GetSize();
    SetSizeHints(outer, outer);
}

CTarnelView* CMainFrame::GetActiveView() const
{
    return m_form ? &m_form->view() : nullptr;
}

CTarnelDoc* CMainFrame::GetActiveDocument() const
{
    CTarnelView* view = GetActiveView();
    return view ? &view->document() : nullptr;
}

bool CMainFrame::menuItemEnabled(int commandId) const
{
    const wxMenuBar* bar = GetMenuBar();
    return bar && bar->IsEnabled(toToolkitId(commandId));
}

bool CMainFrame::toolEnabled(int commandId) const
{
    return m_toolBar && m_toolBar->GetToolEnabled(toToolkitId(commandId));
}

// Idle time, outside any pump: menus and toolbar catch up with what changed
// without telling the frame (the port chosen).
void CMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    m_controller.onIdle();
}

// Context help mode: the next click picks the part of the window to explain.
// A mode of the frame, not a loop of its own: the events of a running
// upload go on meanwhile.
void CMainFrame::startContextHelp()
{
    if (m_contextHelp) {
        return;
    }
    m_contextHelp = true;
    SetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
    CaptureMouse();
}

void CMainFrame::endContextHelp(bool pick)
{
    if (!m_contextHelp) {
        return;
    }
    m_contextHelp = false;
    if (HasCapture()) {
        ReleaseMouse();
    }
    SetCursor(wxNullCursor);
    if (!pick) {
        return;
    }
    // The innermost part under the pointer that has a text of its own.
    int id = 0;
    for (wxWindow* w = wxFindWindowAtPoint(wxGetMousePosition()); w && w != this;
         w = w->GetParent()) {
        if (!res::helpText(w->GetId()).empty()) {
            id = w->GetId();
            break;
        }
    }
    showHelp(id);
}

// Modeless, so that an upload goes on while it is read.
void CMainFrame::showHelp(int id)
{
    if (!m_help) {
        m_help = new CHelpWindow(this);
    }
    m_help->showText(std::string(res::helpTopic(id)));
}

// Held back while a run is on the stack (see CFrameController).
void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (!m_controller.OnClose() && event.CanVeto()) {
        event.Veto();
    }
}

// The toolkit deletes the frame, then its children: the view learns of it
// while both still stand.
CMainFrame::~CMainFrame()
{
    m_controller.OnDestroy();
    m_app.onFrameDestroyed();
}

std::string CMainFrame::openFileDialog()
{
    return platform::gui::openFileDialog();
}

void CMainFrame::addRecentFile(const std::string& path)
{
    m_app.recentFiles()->add(path);
}

void CMainFrame::setTitle(const std::string& title)
{
    SetTitle(wxString::FromUTF8(title));
}

void CMainFrame::enableMenuItem(int commandId, bool enabled)
{
    if (wxMenuBar* bar = GetMenuBar()) {
        bar->Enable(toToolkitId(commandId), enabled);
    }
}

void CMainFrame::enableTool(int commandId, bool enabled)
{
    if (m_toolBar) {
        m_toolBar->EnableTool(toToolkitId(commandId), enabled);
    }
}

void CMainFrame::dispatchPending(const std::function<bool()>& stop)
{
    platform::gui::pumpPending(stop);
}

bool CMainFrame::dispatching() const
{
    return platform::gui::isPumping();
}

void CMainFrame::postClose()
{
    CallAfter([this] { Close(); });
}

void CMainFrame::showAbout()
{
    CAboutDlg about(this);
    about.DoModal();
}

int CMainFrame::focusedControl() const
{
    wxWindow* focus = FindFocus();
    return focus ? focus->GetId() : 0;
}

}  // namespace app::gui
