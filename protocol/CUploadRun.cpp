#include "protocol/CUploadRun.h"

#include "firmware/CRecordDispatcher.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CMessageError.h"
#include "protocol/Messages.h"
#include "protocol/RunErrors.h"

namespace protocol {

using firmware::CRecordDispatcher;
using firmware::DataBlock;
using transport::CKoraComm;

namespace {

// The progress a page is worth beside its packet bytes, per record it holds.
constexpr int kRecordWeight = 6;

}  // namespace

CUploadRun::CUploadRun(CDeviceProgrammer& programmer, const CRecordDispatcher* image,
                       IUploadRunObserver& observer, std::function<bool()> cancelled)
    : m_programmer(programmer),
      m_image(image),
      m_observer(observer),
      m_cancelled(std::move(cancelled))
{
}

bool CUploadRun::run(const std::string& port)
{
    return run(port, port);
}

bool CUploadRun::run(const std::string& port, const std::string& label)
{
    m_pagesSent = 0;
    if (m_cancelled()) {
        return false;
    }
    // Without a page there is nothing to send: say so instead of reporting a
    // transfer that never happened as done.
    if (uploadPageCount(m_image) == 0) {
        raise(RunStep::OpenPort, messages::IDS_NO_PAGES, {});
        return false;
    }

    m_observer.stepStarted(RunStep::OpenPort);
    if (m_programmer.openPort(port) == 0) {
        raise(RunStep::OpenPort, messages::IDS_CANNOT_OPEN_PORT, m_programmer.lastError());
    } else {
        m_observer.portOpened();
    }
    if (m_cancelled()) {
        return false;
    }
    m_observer.stepStarted(RunStep::ConfigurePort);
    if (m_programmer.configurePort(kBaudRate) == 0) {
        raise(RunStep::ConfigurePort, messages::IDS_CANNOT_SET_PORT_TIMEOUT,
              m_programmer.lastError());
    }
    if (m_cancelled()) {
        return false;
    }
    const bool transferred = transfer(label);
    m_observer.stepStarted(RunStep::StopListening);
    m_programmer.stopListening();
    if (!transferred) {
        return false;
    }
    // Once the closing sequence is out the instrument has the whole
    // transfer: a cancel in its last pause ends the run as done, starting
    // nothing more (the port is the caller's to release, as after any cancel).
    if (m_cancelled()) {
        return true;
    }
    m_observer.stepStarted(RunStep::RestorePort);
    m_programmer.configurePort(kIdleBaudRate);
    m_observer.stepStarted(RunStep::ClosePort);
    m_programmer.closePort();
    m_observer.done();
    return true;
}

bool CUploadRun::transfer(const std::string& label)
{
    m_observer.stepStarted(RunStep::StartListening);
    // On a port that never opened (the desktop's OK after 108) the reader
    // cannot start either: the transfer then fails on the line as it always
    // has. A reader that fails on an open port is a fault of its own.
    CKoraComm* link = m_programmer.link();
    const bool portOpen = link && link->isOpen();
    if (m_programmer.startListening(kAnswerByte, kAnswerThreshold) == 0 && portOpen) {
        // Without the reader the answer cannot be seen: not the instrument's fault.
        raise(RunStep::StartListening, messages::IDS_CANNOT_SEIZE_RESOURCES,
              "could not start listening on " + label + ": " + m_programmer.lastError());
        return false;
    }
    RunStep step = RunStep::Connect;
    try {
        m_observer.stepStarted(step);
        m_programmer.connect();
        if (m_cancelled()) {
            return false;
        }
        m_observer.connected();
        step = RunStep::SendPages;
        m_observer.stepStarted(step);
        for (int i = 0; !m_cancelled(); ++i) {
            const DataBlock* page = m_image->getBlock(kPageRecordType, i);
            if (!page) {
                break;
            }
            // A page whose packet went out counts as the instrument counts
            // it, also when an interrupt, a hang-up or a held-up pause ends
            // the run in the pauses after it.
            int written = 0;
            try {
                written = m_programmer.writePage(*page);
            } catch (const CMessageError&) {
                pageSent(i, *page, m_programmer.packetWritten());
                throw;
            }
            pageSent(i, *page, written);
        }
        if (m_cancelled()) {
            return false;
        }
        step = RunStep::Finish;
        m_observer.stepStarted(step);
        if (!m_programmer.finish()) {
            return false;
        }
    } catch (const CMessageError& error) {
        raise(step, error.id(), error.what());
        return false;
    }
    return true;
}

void CUploadRun::pageSent(int index, const DataBlock& page, int written)
{
    if (written > 0) {
        ++m_pagesSent;
        m_observer.pageDone(index, page, written + kRecordWeight * page.recordCount);
    }
}

void CUploadRun::raise(RunStep step, int id, const std::string& detail)
{
    RunError error;
    error.step = step;
    error.raisedId = id;
    // The link's time-out, when it struck, is what went wrong first.
    error.id = shownMessageId(id, m_programmer.hasTimedOut() != 0);
    error.detail = detail.empty() ? m_programmer.lastError() : detail;
    m_observer.errorRaised(error);
}

}  // namespace protocol
