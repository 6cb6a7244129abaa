#include "app/gui/CTarnelView.h"

#include <filesystem>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "app/CSystemPortScan.h"
#include "app/CTarnelDoc.h"
#include "app/DataFiles.h"
#include "app/gui/CGifAnimationCtrl.h"
#include "app/gui/CMainFrame.h"
#include "firmware/CRecordDispatcher.h"
#include "platform/MessageBox.h"
#include "platform/gui/CInstanceLock.h"
#include "platform/gui/CStaticText.h"
#include "platform/gui/CompactStyle.h"
#include "platform/gui/DialogUnits.h"
#include "platform/gui/FormBuilder.h"
#include "platform/gui/MessagePump.h"
#include "platform/gui/TestScript.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CMessageError.h"
#include "protocol/Pacing.h"
#include "res/Resources.h"
#include "res/StringTable.h"
#include "transport/CIoState.h"
#include "transport/CKoraComm.h"

namespace {

constexpr int kUploadBaud = pacing::kBaudRate;
constexpr int kFinalBaud = pacing::kIdleBaudRate;
using pacing::kAnswerByte;
using pacing::kAnswerThreshold;
using pacing::kPageRecordType;
constexpr int kRecordWeight = 6;
constexpr int kSweepSteps = 10;
constexpr std::uint32_t kSweepStepMs = 100;
constexpr int kMaxTypedName = 20;
const wxColour kDoneGreen(0, 255, 0);
constexpr const char* kInstanceName = "tarnel.exe";

std::string afterLastSlash(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CTarnelView::CTarnelView(CMainFrame& frame, CTarnelDoc& document,
                         std::unique_ptr<platform::CClock> clock)
    : wxPanel(&frame, wxID_ANY), m_frame(frame), m_document(document), m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = std::make_unique<platform::gui::CGuiClock>([this] { return m_frame.m_closing; });
    }
    m_programmer =
        std::make_unique<CDeviceProgrammer>(*m_clock, [this] { m_frame.pumpMessages(); });
    buildControls();
}

CTarnelView::~CTarnelView()
{
    releaseResources();
    // The animation windows stop their threads as they go, with the children.
}

void CTarnelView::buildControls()
{
    const res::DialogTemplate& form = res::uploadForm();
    SetFont(platform::gui::dialogFont(form.fontPointSize));
    const auto units = platform::gui::CDialogUnits::ofFont(*this, GetFont());
    const auto* progress = res::findControl(form, res::IDC_PROGRESS);
    platform::gui::applyCompactStyle(units.toPixelsY(progress->height) - 2);
    auto factory = [](wxWindow* parent, const res::DialogControl& c, const wxPoint& pos,
                      const wxSize& size) -> wxWindow* {
        if (c.id == res::IDC_CONNECT_ANIMATION || c.id == res::IDC_DISCONNECT_ANIMATION) {
            return new CGifAnimationCtrl(parent, c.id, pos, size);
        }
        return nullptr;
    };
    platform::gui::CForm controls = platform::gui::buildForm(this, form, factory);
    m_formSize = controls.size;
    SetClientSize(m_formSize);

    m_disconnectAnimation =
        static_cast<CGifAnimationCtrl*>(controls.find(res::IDC_DISCONNECT_ANIMATION));
    m_connectAnimation = static_cast<CGifAnimationCtrl*>(controls.find(res::IDC_CONNECT_ANIMATION));
    m_portCombo.attach(static_cast<wxComboBox*>(controls.find(res::IDC_PORT)));
    m_progress.attach(static_cast<wxGauge*>(controls.find(res::IDC_PROGRESS)));
    m_fileNameCtrl = static_cast<wxTextCtrl*>(controls.find(res::IDC_FILE_NAME));
    m_doneText = static_cast<platform::gui::CStaticText*>(controls.find(res::IDC_DONE_TEXT));
    // The closing message's own font: bold Arial (a metric twin stands in),
    // 16 pixels high.
    m_doneFont =
        wxFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());

    limitFileNameTyping();
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelchangePort(); }, res::IDC_PORT);
}

// Typing may not make the name longer than 20 characters; a longer name
// that the program put there stays whole.
void CTarnelView::limitFileNameTyping()
{
    m_fileNameCtrl->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        const wxString now = m_fileNameCtrl->GetValue();
        if (now.length() > kMaxTypedName && now.length() > m_typedName.length()) {
            const long at = m_fileNameCtrl->GetInsertionPoint();
            m_fileNameCtrl->ChangeValue(m_typedName);
            m_fileNameCtrl->SetInsertionPoint(
                std::max(0L, at - long(now.length() - m_typedName.length())));
            wxBell();
            return;
        }
        m_typedName = now;
    });
}

wxWindow* CTarnelView::portControl() const
{
    return FindWindow(res::IDC_PORT);
}
wxWindow* CTarnelView::progressControl() const
{
    return FindWindow(res::IDC_PROGRESS);
}

void CTarnelView::OnInitialUpdate()
{
    const std::string& path = m_document.GetPathName();
    if (!path.empty()) {
        m_fileName = afterLastSlash(path);
    }
    m_typedName = wxString::FromUTF8(m_fileName);
    m_fileNameCtrl->ChangeValue(m_typedName);
    updateFileTooltip();

    m_doneText->setBackground(kDoneGreen);
    m_doneBrush = true;

    loadAnimations();
    resetDisplay();

    if (m_portCombo.getCount() == 0) {
        m_ports = std::make_unique<std::vector<int>>(CSystemPortScan().scanPorts());
        fillPortList();
        updatePortTooltip();
    }

    if (!m_instanceMutex) {
        platform::gui::CInstanceLock::Result result;
        m_instanceMutex = platform::gui::CInstanceLock::create(kInstanceName, result);
        int id = 0;
        if (!m_instanceMutex) {
            id = res::IDS_CANNOT_SEIZE_RESOURCES;
        }
        if (result == platform::gui::CInstanceLock::Result::AlreadyHeld) {
            id = res::IDS_ALREADY_RUNNING;
        }
        if (id != 0) {
            reportError(id);
        }
    }
    if (m_programmer) {
        m_programmer->setDocument(&m_document);
    }
    m_initialized = true;
}

void CTarnelView::loadAnimations()
{
    // The current directory, res/ and ../res/ first; then the installed data.
    for (auto [control, name] : {std::pair{m_connectAnimation, "connect.gif"},
                                 std::pair{m_disconnectAnimation, "disconnect.gif"}}) {
        if (control->load(name) == 0) {
            const std::string installed = installedDataFile(name);
            if (!installed.empty()) {
                control->load(installed.c_str());
            }
        }
    }
}

void CTarnelView::fillPortList()
{
    if (!m_ports || m_ports->empty() || m_ports->front() == -1) {
        return;
    }
    int first = -1;
    for (int n : *m_ports) {
        if (n == -1) {
            break;
        }
        int index = m_portCombo.addString("COM" + std::to_string(n));
        if (first == -1) {
            first = index;
        }
        m_portCombo.setItemData(index, n);
    }
    // The box sorts by text, so the remembered index may hold another entry
    // by now (COM10 sorts before COM2): that entry is the one chosen.
    m_portCombo.setCurSel(first);
    m_portText = m_portCombo.getLBText(first);
    m_document.setPort(m_portText);
}

void CTarnelView::OnSelchangePort()
{
    const int index = m_portCombo.getCurSel();
    m_portText = m_portCombo.getLBText(index);
    m_document.setPort(m_portText);
    updatePortTooltip();
}

// The box shows only "COMn": the tooltip tells which device that is now,
// or why there is none.
void CTarnelView::updatePortTooltip()
{
    const std::string text = m_portCombo.getCount() == 0
                                 ? CSystemPortScan().describeNoPort()
                                 : CSystemPortScan().describePort(m_portText);
    portControl()->SetToolTip(wxString::FromUTF8(text));
}

// The field shows the file's name; its tooltip the whole path, from the root
// also when the file was named relative to the working directory.
void CTarnelView::updateFileTooltip()
{
    const std::string& path = m_document.GetPathName();
    if (path.empty()) {
        m_fileNameCtrl->UnsetToolTip();
        return;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    m_fileNameCtrl->SetToolTip(wxString::FromUTF8(ec ? path : full.string()));
}

void CTarnelView::resetDisplay()
{
    if (!m_initialized) {
        return;
    }
    m_doneText->Hide();
    m_connectAnimation->stop();
    m_disconnectAnimation->stop();
    m_connectAnimation->Hide();
    m_disconnectAnimation->Hide();
}

void CTarnelView::OnUpload()
{
    upload();
    // A close that came during the run was held back until now.
    if (!isRunning()) {
        m_frame.onRunFinished();
    }
}

void CTarnelView::upload()
{
    // The completion sweep is a moment in which the form takes no command
    // (an Upload would reset the bar under it).
    if (m_sweeping) {
        return;
    }
    resetDisplay();
    prepareProgress();
    if (m_document.m_busy) {
        return;
    }
    m_document.setBusy(true);
    m_frame.updateCommands();
    m_connectAnimation->Show();
    m_connectAnimation->start();

    ++m_runDepth;
    platform::gui::testLog("run\tstarted");
    runUpload();
    m_connectAnimation->stop();
    m_connectAnimation->Hide();
    const bool completed = m_cancelled == 0 && m_sent;
    // The sweep dispatches events while it paints; the document stays busy
    // meanwhile, so no command starts another run or replaces the image.
    if (completed) {
        showCompletion();
    }
    --m_runDepth;
    m_document.setBusy(false);
    m_frame.updateCommands();
    if (!completed) {
        platform::gui::testLog("run\tended");
        return;
    }
    m_disconnectAnimation->start();
    m_disconnectAnimation->Show();
    m_doneText->Show();
    platform::gui::testLog("run\tdone");
}

void CTarnelView::prepareProgress()
{
    if (m_cancelled == 0) {
        m_progress.setRange32(0, m_document.m_fileLength / 2);
        m_progress.setPos(0);
    }
}

bool CTarnelView::hasPages() const
{
    return m_document.m_image && m_document.m_image->getBlock(kPageRecordType, 0) != nullptr;
}

void CTarnelView::runUpload()
{
    m_sent = false;
    if (m_cancelled == 1) {
        return;
    }
    // Without a page there is nothing to send: say so instead of reporting
    // a transfer that never happened as done.
    if (!hasPages()) {
        reportError(res::IDS_NO_PAGES);
        return;
    }
    if (!m_programmer || m_programmer->openPort(m_portText) == 0) {
        reportError(res::IDS_CANNOT_OPEN_PORT, linkError());
    }
    if (m_cancelled == 1) {
        return;
    }
    setUpPort();
    transferPages();
    if (m_cancelled == 1) {
        return;
    }
    if (m_programmer) {
        m_programmer->configurePort(kFinalBaud);
        logLineState("before close");
        m_programmer->closePort();
        logLineState("after close");
    }
    m_sent = true;
}

// For tests of the real program (TARNEL_TEST_LOG): the rate the line has
// now, as the link reads it back, or that the port is closed.
void CTarnelView::logLineState(const char* when)
{
    if (!platform::gui::testLogActive()) {
        return;
    }
    CKoraComm* link = m_programmer ? m_programmer->link() : nullptr;
    CSerialCommState state;
    if (link && link->isOpen() && link->getState(state)) {
        platform::gui::testLog(std::string("line\t") + when + "\t" +
                               std::to_string(state.m_baudRate));
    } else {
        platform::gui::testLog(std::string("line\t") + when + "\tclosed");
    }
}

void CTarnelView::setUpPort()
{
    if (!m_programmer || m_programmer->configurePort(kUploadBaud) == 0) {
        reportError(res::IDS_CANNOT_SET_PORT_TIMEOUT, linkError());
    }
}

void CTarnelView::transferPages()
{
    if (m_cancelled == 1 || !m_document.m_image || !m_programmer) {
        return;
    }
    m_programmer->startListening(kAnswerByte, kAnswerThreshold);
    try {
        m_programmer->connect();
        for (int i = 0; m_cancelled == 0; ++i) {
            // The image stays in place for the run: File Open is disabled
            // while the document is busy, and a close is held back until
            // the run has returned.
            const DataBlock* page = m_document.m_image->getBlock(kPageRecordType, i);
            if (!page || !m_programmer) {
                break;
            }
            const int written = m_programmer->writePage(*page);
            advanceProgress(page->recordCount, written);
        }
        if (m_cancelled == 0 && m_programmer) {
            m_programmer->finish();
        }
    } catch (const CMessageError& error) {
        reportError(error.id(), error.what());
        m_cancelled = 1;
    }
    if (m_programmer) {
        m_programmer->stopListening();
    }
}

void CTarnelView::advanceProgress(int recordCount, int bytesWritten)
{
    if (m_cancelled == 1) {
        return;
    }
    m_progress.setPos(m_progress.getPos() + bytesWritten + kRecordWeight * recordCount);
}

void CTarnelView::showCompletion()
{
    if (m_cancelled == 1) {
        return;
    }
    m_done = true;
    m_doneText->SetFont(m_doneFont);
    m_progress.setPos(0);
    m_progress.setRange32(0, kSweepSteps);
    m_progress.setStep(1);
    // The pauses let the window paint each step of the sweep.
    m_sweeping = true;
    for (int i = 0; i < kSweepSteps; ++i) {
        m_clock->sleep(kSweepStepMs);
        m_progress.stepIt();
    }
    m_sweeping = false;
}

// Why the link's last operation failed, taken before the error box purges
// the input (which may leave a text of its own).
std::string CTarnelView::linkError() const
{
    return m_programmer ? m_programmer->lastError()
                        : std::string("the link to the instrument has been released");
}

int CTarnelView::reportError(int messageId, const std::string& detail)
{
    if (m_programmer) {
        m_programmer->purgeInput(0);
    }
    const std::string caption(res::loadString(res::IDS_ERROR_CAPTION));
    std::string text(res::loadString(messageId));
    if ((m_programmer && m_programmer->hasTimedOut()) || messageId == 0 || text.empty()) {
        text = res::loadString(res::IDS_TIMEOUT);
    }
    const int answer =
        platform::messageBox(text, caption, platform::MB_OKCANCEL | platform::MB_ICONHAND, detail);
    if (answer == platform::IDCANCEL) {
        if (m_programmer) {
            m_programmer->closePort();
        }
        releaseResources();
        m_cancelled = 1;
        m_frame.requestClose();
    }
    return 0;
}

void CTarnelView::OnClose()
{
    m_cancelled = 1;
    if (m_programmer) {
        m_programmer->shutdown();
    }
}

void CTarnelView::OnDestroy()
{
    OnClose();
}

void CTarnelView::releaseResources()
{
    m_doneBrush = false;
    m_programmer.reset();
    m_ports.reset();
    m_instanceMutex.reset();
}
