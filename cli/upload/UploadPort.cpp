#include "cli/upload/UploadPort.h"

#include "app/CTarnelDoc.h"
#include "cli/ExitCode.h"
#include "cli/firmware/FirmwareSummary.h"
#include "cli/upload/UploadTrace.h"
#include "firmware/CLineList.h"
#include "firmware/CRecordDispatcher.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CUploadRun.h"
#include "protocol/Messages.h"
#include "protocol/RunErrors.h"

namespace cli {

using app::CTarnelDoc;
using firmware::DataBlock;
using protocol::CDeviceProgrammer;
using protocol::CUploadRun;
using protocol::IUploadRunObserver;
using protocol::RunError;
using protocol::RunStep;
using transport::CKoraComm;

namespace {

// Follows the upload run for one port: its steps become the observer's
// events and the trace's notes; the first error is kept for the report,
// which comes once the port has been released.
class CPortRunObserver final : public IUploadRunObserver {
public:
    CPortRunObserver(const std::string& label, PortResult& result, IUploadObserver& observer,
                     CUploadTrace* trace, CDeviceProgrammer& programmer)
        : m_label(label),
          m_result(result),
          m_observer(observer),
          m_trace(trace),
          m_programmer(programmer)
    {
    }

    void stepStarted(RunStep step) override
    {
        if (step == RunStep::OpenPort) {
            m_started = true;
            m_observer.onStart(m_label, m_result.pages);
        }
    }
    void portOpened() override
    {
        CKoraComm* link = m_programmer.link();
        m_result.device = link->devicePath();
        if (m_trace) {
            m_trace->note(m_label, "opened " + m_result.device);
            link->setTraceHook([trace = m_trace, label = m_label](
                                   bool sent, const std::uint8_t* bytes, std::size_t count) {
                trace->record(label, sent, bytes, count);
            });
        }
    }
    void connected() override { m_observer.onConnected(m_label); }
    void pageDone(int, const DataBlock& page, int) override
    {
        ++m_result.pagesSent;
        m_observer.onPage(m_label, m_result.pagesSent, m_result.pages, pageNumberOf(page));
    }
    void errorRaised(const RunError& error) override
    {
        if (m_error) {
            return;  // the run stops at the first: nothing comes after it
        }
        m_error = error;
        if (protocol::isExchangeStep(error.step)) {
            // What the boot loader sent after the failure is not read.
            m_programmer.purgeInput(0);
        }
    }

    bool failed() const { return m_error.has_value(); }
    bool started() const { return m_started; }
    const std::optional<RunError>& error() const { return m_error; }

private:
    const std::string& m_label;
    PortResult& m_result;
    IUploadObserver& m_observer;
    CUploadTrace* m_trace;
    CDeviceProgrammer& m_programmer;
    std::optional<RunError> m_error;
    bool m_started = false;
};

}  // namespace

int PortResult::exitCode() const
{
    if (!logError.empty()) {
        return EXIT_LOG_ERROR;
    }
    return failure ? failure->exitCode : EXIT_DONE;
}

PortResult uploadToPort(const std::string& label, const std::string& port, const std::string& file,
                        std::string_view bytes, IUploadObserver& observer, CUploadTrace* trace,
                        const std::atomic<bool>& interrupted, platform::CClock& clock,
                        std::unique_ptr<platform::ISerialPort> device)
{
    PortResult result;
    result.port = label;
    auto fail = [&](int id, int raisedId, std::string detail, int exitCode) {
        result.failure = UploadFailure{id, raisedId, std::move(detail), exitCode};
        if (trace) {
            trace->note(label, "failed: " + failureLine(*result.failure, label));
        }
        observer.onFailure(label, *result.failure);
        return result;
    };

    // Each port has a document of its own: the programmer's command lookups
    // then share nothing between the ports' threads. It reads the bytes read
    // (and reported on) before, so it has nothing to say: its boxes are
    // answered OK without a word.
    CTarnelDoc doc([](const std::string&, const std::string&, platform::BoxStyle,
                      const std::string&) { return platform::Answer::Ok; });
    doc.SetPathName(file);
    doc.OnOpenDocument(file, firmware::CLineList::copyOf(bytes));
    if (doc.m_image) {
        result.pages = protocol::uploadPageCount(doc.m_image.get());
    }
    // The file's fault, told before any port is touched (also after an interrupt).
    if (result.pages == 0) {
        return fail(protocol::messages::IDS_NO_PAGES, protocol::messages::IDS_NO_PAGES, file,
                    EXIT_FILE_ERROR);
    }

    CDeviceProgrammer programmer(
        clock,
        [&] {
            if (interrupted.load()) {
                programmer.shutdown();  // the sequence on the stack then does nothing more
            }
        },
        std::move(device));
    programmer.setDocument(&doc);
    CPortRunObserver steps(label, result, observer, trace, programmer);
    // Any failure ends the run at once (no OK to go on with, as the desktop has).
    CUploadRun upload(programmer, doc.m_image.get(), steps,
                      [&] { return interrupted.load() || steps.failed(); });
    if (upload.run(port, label)) {
        if (trace) {
            trace->note(label, "closed");
        }
        observer.onDone(label, result.pagesSent);
        return result;
    }

    if (const std::optional<RunError>& error = steps.error()) {
        switch (error->step) {
            case RunStep::OpenPort:
                return fail(error->id, error->raisedId, error->detail, EXIT_PORT_ERROR);
            case RunStep::ConfigurePort:
            case RunStep::StartListening:
                programmer.closePort();
                return fail(error->id, error->raisedId, error->detail, EXIT_PORT_ERROR);
            default:
                // The run has stopped the reader; the port is closed here.
                programmer.closePort();
                return fail(error->id, error->raisedId, error->detail, EXIT_INSTRUMENT_ERROR);
        }
    }
    // Interrupted. One that came before the run began still reports the
    // start it would have made, so every port shows the same lines.
    programmer.shutdown();
    if (!steps.started()) {
        observer.onStart(label, result.pages);
    }
    return fail(0, 0, "Interrupted before the upload was complete.", EXIT_INTERRUPTED);
}

}  // namespace cli
