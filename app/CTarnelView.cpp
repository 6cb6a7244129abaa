#include "app/CTarnelView.h"

#include <filesystem>
#include <utility>

#include "app/CSystemPortScan.h"
#include "app/CTarnelDoc.h"
#include "app/DataFiles.h"
#include "app/FileTitle.h"
#include "app/IUploadForm.h"
#include "platform/MessageBox.h"
#include "platform/Utf8Path.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/Messages.h"
#include "protocol/RunErrors.h"
#include "transport/CIoState.h"
#include "transport/CKoraComm.h"

namespace app {

using firmware::DataBlock;
using protocol::CDeviceProgrammer;
using protocol::CUploadRun;
using protocol::RunError;
using protocol::RunStep;
using transport::CKoraComm;
using transport::CSerialCommState;

namespace {

constexpr int kSweepSteps = 10;
constexpr std::uint32_t kSweepStepMs = 100;
constexpr const char* kInstanceName = "tarnel.exe";

std::string textOf(int id)
{
    return std::string(protocol::messages::messageText(id));
}

}  // namespace

CTarnelView::CTarnelView(IUploadForm& form, CTarnelDoc& document, Services services)
    : m_form(form),
      m_document(document),
      m_clock(std::move(services.clock)),
      m_portScan(services.ports ? std::move(services.ports) : std::make_unique<CSystemPortScan>()),
      m_lockInstance(std::move(services.lockInstance))
{
    m_programmer = std::make_unique<CDeviceProgrammer>(
        *m_clock, [this] { m_form.pumpMessages(); }, std::move(services.port));
}

CTarnelView::~CTarnelView()
{
    releaseResources();
}

void CTarnelView::OnInitialUpdate()
{
    const std::string& path = m_document.GetPathName();
    if (!path.empty()) {
        m_fileName = afterLastSlash(path);
    }
    m_form.setFileName(m_fileName);
    updateFileTooltip();

    m_form.setDoneBackground();
    m_doneBrush = true;

    loadAnimations();
    resetDisplay();

    // The ports are scanned once, or again while none was found.
    if (m_form.portCount() == 0) {
        m_ports = std::make_unique<std::vector<int>>(m_portScan->scanPorts());
        fillPortList();
        updatePortTooltip();
    }

    checkSingleInstance();
    if (m_programmer) {
        m_programmer->setDocument(&m_document);
    }
    m_initialized = true;
}

void CTarnelView::loadAnimations()
{
    // The current directory, res/ and ../res/ first; then the installed data.
    for (auto [animation, name] : {std::pair{FormAnimation::Connect, "connect.gif"},
                                   std::pair{FormAnimation::Disconnect, "disconnect.gif"}}) {
        int frames = m_form.loadAnimation(animation, name);
        if (frames == 0) {
            const std::string installed = installedDataFile(name);
            if (!installed.empty()) {
                frames = m_form.loadAnimation(animation, installed);
            }
        }
        if (m_form.eventLogActive()) {
            m_form.logEvent(std::string("animation\t") + name + "\t" + std::to_string(frames));
        }
    }
}

// The lock is kept whatever the outcome; a second instance is told and,
// after OK, runs on as one.
void CTarnelView::checkSingleInstance()
{
    if (m_instanceMutex) {
        return;
    }
    InstanceLockResult result = InstanceLockResult::Failed;
    if (m_lockInstance) {
        m_instanceMutex = m_lockInstance(kInstanceName, result);
    }
    int id = 0;
    if (!m_instanceMutex) {
        id = protocol::messages::IDS_CANNOT_SEIZE_RESOURCES;
    }
    if (result == InstanceLockResult::AlreadyHeld) {
        id = protocol::messages::IDS_ALREADY_RUNNING;
    }
    if (id != 0) {
        reportError(id);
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
        const int index = m_form.addPort("COM" + std::to_string(n), n);
        if (first == -1) {
            first = index;
        }
    }
    // The box sorts by text, so the remembered index may hold another entry
    // by now (COM10 sorts before COM2): that entry is the one chosen.
    m_form.selectPort(first);
    m_portText = m_form.portName(first);
    m_document.setPort(m_portText);
}

void CTarnelView::OnSelchangePort()
{
    m_portText = m_form.portName(m_form.selectedPort());
    m_document.setPort(m_portText);
    updatePortTooltip();
}

// The box shows only "COMn": the tooltip tells which device that is now,
// or why there is none.
void CTarnelView::updatePortTooltip()
{
    m_form.setPortTooltip(m_form.portCount() == 0 ? m_portScan->describeNoPort()
                                                  : m_portScan->describePort(m_portText));
}

// The field shows the file's name; its tooltip the whole path, from the root
// also when the file was named relative to the working directory, with the
// system's own separators (a path typed with "/" on Windows shows "\").
void CTarnelView::updateFileTooltip()
{
    const std::string& path = m_document.GetPathName();
    if (path.empty()) {
        m_form.setFileTooltip({});
        return;
    }
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(platform::pathFromUtf8(path), ec);
    m_form.setFileTooltip(ec ? path : platform::utf8FromPath(full.make_preferred()));
}

void CTarnelView::resetDisplay()
{
    if (!m_initialized) {
        return;
    }
    m_form.hide(FormPart::DoneText);
    m_form.stopAnimation(FormAnimation::Connect);
    m_form.stopAnimation(FormAnimation::Disconnect);
    m_form.hide(FormPart::ConnectAnimation);
    m_form.hide(FormPart::DisconnectAnimation);
}

bool CTarnelView::uploadEnabled() const
{
    return m_document.canUpload();
}

// The memory image is never replaced under a running upload.
bool CTarnelView::fileOpenEnabled() const
{
    return !m_document.m_busy;
}

bool CTarnelView::aboutEnabled() const
{
    return !m_document.m_busy;
}

void CTarnelView::OnUpload()
{
    upload();
    // A close that came during the run was held back until now.
    if (!isRunning()) {
        m_form.runFinished();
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
    m_form.busyChanged();
    m_form.show(FormPart::ConnectAnimation);
    m_form.startAnimation(FormAnimation::Connect);

    ++m_runDepth;
    m_form.logEvent("run\tstarted");
    runUpload();
    m_form.stopAnimation(FormAnimation::Connect);
    m_form.hide(FormPart::ConnectAnimation);
    const bool completed = m_cancelled == 0 && m_sent;
    // The sweep dispatches events while it paints; the document stays busy
    // meanwhile, so no command starts another run or replaces the image.
    if (completed) {
        showCompletion();
    }
    --m_runDepth;
    m_document.setBusy(false);
    m_form.busyChanged();
    if (!completed) {
        m_form.logEvent("run\tended");
        return;
    }
    m_form.startAnimation(FormAnimation::Disconnect);
    m_form.show(FormPart::DisconnectAnimation);
    m_form.show(FormPart::DoneText);
    m_form.logEvent("run\tdone");
}

void CTarnelView::prepareProgress()
{
    if (m_cancelled == 0) {
        m_form.setProgressRange(0, m_document.m_fileLength / 2);
        m_form.setProgressPosition(0);
    }
}

// Open, 19200, listen, connect, the pages, finish, stop listening, 9600,
// close: the steps and their order are the run's (CUploadRun); the view
// shows them and is asked before each whether to go on. A failed open or
// set-up is reported and, after OK, the run goes on with what the link can
// still do; an error of the transfer is reported and latches the view.
// After a cancelled or failed transfer the port stays open, its reader
// stopped, until the view shuts the programmer down or releases it.
void CTarnelView::runUpload()
{
    m_sent = false;
    if (m_cancelled == 1 || !m_programmer) {
        return;
    }
    m_lineStepSeen = false;
    // While the run holds the programmer, a release only shuts it down.
    struct OnStack {
        CTarnelView& view;
        explicit OnStack(CTarnelView& v) : view(v) { view.m_runOnStack = true; }
        ~OnStack()
        {
            view.m_runOnStack = false;
            view.m_releasedProgrammer.reset();
        }
    } onStack(*this);
    CUploadRun run(*m_programmer, m_document.m_image.get(), *this,
                   [this] { return m_cancelled != 0; });
    m_sent = run.run(m_portText);
}

void CTarnelView::stepStarted(RunStep step)
{
    m_lineStepSeen = true;
    if (step == RunStep::ClosePort) {
        logLineState("before close");
    }
}

void CTarnelView::pageDone(int, const DataBlock&, int progressIncrement)
{
    advanceProgress(progressIncrement);
}

void CTarnelView::errorRaised(const RunError& error)
{
    // The box makes its own choice of "Timeout error" from the raised id. A
    // file without pages is no fault of the line: no detail from below.
    reportError(error.raisedId, m_lineStepSeen ? error.detail : std::string());
    switch (error.step) {
        case RunStep::OpenPort:
        case RunStep::ConfigurePort:
            break;
        default:
            // Whatever the answer, no step of the run is retried.
            m_cancelled = 1;
            break;
    }
}

void CTarnelView::done()
{
    logLineState("after close");
}

// For tests of the real program: the rate the line has now, as the link
// reads it back, or that the port is closed.
void CTarnelView::logLineState(const char* when)
{
    if (!m_form.eventLogActive()) {
        return;
    }
    CKoraComm* link = m_programmer ? m_programmer->link() : nullptr;
    CSerialCommState state;
    if (link && link->isOpen() && link->getState(state)) {
        m_form.logEvent(std::string("line\t") + when + "\t" + std::to_string(state.m_baudRate));
    } else {
        m_form.logEvent(std::string("line\t") + when + "\tclosed");
    }
}

void CTarnelView::advanceProgress(int increment)
{
    if (m_cancelled == 1) {
        return;
    }
    m_form.setProgressPosition(m_form.progressPosition() + increment);
}

void CTarnelView::showCompletion()
{
    if (m_cancelled == 1) {
        return;
    }
    m_done = true;
    m_form.setDoneFont();
    m_form.setProgressPosition(0);
    m_form.setProgressRange(0, kSweepSteps);
    // The pauses let the window paint each step of the sweep.
    m_sweeping = true;
    for (int i = 0; i < kSweepSteps; ++i) {
        m_clock->sleep(kSweepStepMs);
        m_form.setProgressPosition(m_form.progressPosition() + 1);
    }
    m_sweeping = false;
}

int CTarnelView::reportError(int messageId, const std::string& detail)
{
    if (m_programmer) {
        m_programmer->purgeInput(0);
    }
    const std::string caption = textOf(protocol::messages::IDS_ERROR_CAPTION);
    const std::string text =
        textOf(protocol::shownMessageId(messageId, m_programmer && m_programmer->hasTimedOut()));
    if (m_form.messageBox(text, caption, platform::kErrorOkCancelBox, detail) ==
        platform::Answer::Cancel) {
        if (m_programmer) {
            m_programmer->closePort();
        }
        releaseResources();
        // The run on the stack takes no further step and shows no further box.
        m_cancelled = 1;
        m_form.requestClose();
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
    if (m_programmer && m_runOnStack) {
        // The run still holds it: the link goes now, the object after the run.
        m_programmer->shutdown();
        m_releasedProgrammer = std::move(m_programmer);
    }
    m_programmer.reset();
    m_ports.reset();
    m_instanceMutex.reset();
}

}  // namespace app
