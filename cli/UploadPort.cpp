#include "cli/UploadPort.h"

#include "app/CTarnelDoc.h"
#include "cli/Commands.h"
#include "cli/FirmwareSummary.h"
#include "cli/UploadTrace.h"
#include "firmware/CRecordDispatcher.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CMessageError.h"
#include "protocol/Messages.h"
#include "protocol/Pacing.h"

namespace {

constexpr int kUploadBaud = pacing::kBaudRate;
constexpr int kIdleBaud = pacing::kIdleBaudRate;
using pacing::kAnswerByte;
using pacing::kAnswerThreshold;
using pacing::kPageRecordType;
constexpr int kExitInterrupted = 130;

}  // namespace

int PortResult::exitCode() const
{
    return failure ? failure->exitCode : EXIT_DONE;
}

PortResult uploadToPort(const std::string& label, const std::string& port, const std::string& file,
                        IUploadObserver& observer, CUploadTrace* trace,
                        const std::atomic<bool>& interrupted, platform::CClock& clock)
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
    // then share nothing between the ports' threads.
    CTarnelDoc doc;
    doc.SetPathName(file);
    doc.OnOpenDocument(file);
    if (doc.m_image) {
        result.pages = doc.m_image->blockCount(kPageRecordType);
    }
    if (result.pages == 0) {
        return fail(messages::IDS_NO_PAGES, messages::IDS_NO_PAGES, file, EXIT_FILE_ERROR);
    }

    CDeviceProgrammer programmer(clock, [&] {
        if (interrupted.load()) {
            programmer.shutdown();  // the sequence on the stack then does nothing more
        }
    });
    programmer.setDocument(&doc);
    observer.onStart(label, result.pages);

    if (!programmer.openPort(port)) {
        return fail(messages::IDS_CANNOT_OPEN_PORT, messages::IDS_CANNOT_OPEN_PORT,
                    programmer.lastError(), EXIT_PORT_ERROR);
    }
    result.device = programmer.link()->devicePath();
    if (trace) {
        trace->note(label, "opened " + result.device);
        programmer.link()->setTraceHook(
            [trace, label](bool sent, const std::uint8_t* bytes, std::size_t count) {
                trace->record(label, sent, bytes, count);
            });
    }
    if (!programmer.configurePort(kUploadBaud)) {
        std::string detail = programmer.lastError();
        programmer.closePort();
        return fail(messages::IDS_CANNOT_SET_PORT_TIMEOUT, messages::IDS_CANNOT_SET_PORT_TIMEOUT,
                    detail, EXIT_PORT_ERROR);
    }
    if (!programmer.startListening(kAnswerByte, kAnswerThreshold)) {
        // Without the reader the answer cannot be seen: not the instrument's fault.
        std::string detail =
            "could not start listening on " + label + ": " + programmer.lastError();
        programmer.closePort();
        return fail(0, 0, detail, EXIT_PORT_ERROR);
    }

    try {
        programmer.connect();
        if (!interrupted.load()) {
            observer.onConnected(label);
        }
        for (int i = 0; !interrupted.load(); ++i) {
            const DataBlock* page = doc.m_image->getBlock(kPageRecordType, i);
            if (!page) {
                break;
            }
            // An interrupt during the page's pauses still leaves its packet
            // sent: it counts as the instrument counts it.
            if (programmer.writePage(*page) > 0) {
                ++result.pagesSent;
                observer.onPage(label, result.pagesSent, result.pages, pageNumberOf(*page));
            }
        }
        programmer.finish();
    } catch (const CMessageError& e) {
        // The link's time-out, when it struck, is what went wrong first.
        const int id = programmer.hasTimedOut() ? messages::IDS_TIMEOUT : e.id();
        programmer.purgeInput(0);
        programmer.stopListening();
        programmer.closePort();
        std::string detail = e.what();
        if (detail.empty()) {
            detail = programmer.lastError();
        }
        return fail(id, e.id(), detail, EXIT_INSTRUMENT_ERROR);
    }
    if (interrupted.load()) {
        programmer.shutdown();
        return fail(0, 0, "Interrupted before the upload was complete.", kExitInterrupted);
    }
    programmer.stopListening();
    programmer.configurePort(kIdleBaud);
    programmer.closePort();
    if (trace) {
        trace->note(label, "closed");
    }
    observer.onDone(label, result.pagesSent);
    return result;
}
