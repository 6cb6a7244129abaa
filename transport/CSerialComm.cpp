#include "transport/CSerialComm.h"

#include <system_error>

#include "platform/LineTime.h"

namespace transport {

namespace {

// The comm whose reader runs on this thread, so its reads also watch the
// stop request.
thread_local const CSerialComm* t_readerOf = nullptr;

// How often a wait looks again when the port cannot say what it waits for:
// part of a request is queued (more must come), or the handler left the
// queue as it was.
constexpr int kPartialRecheckMs = 2;
constexpr int kUnchangedRecheckMs = 10;

// A write may take its line time twice over plus this, then it counts as
// blocked (hardware handshake held off, a stuck adapter).
constexpr std::uint32_t kWriteSlackMs = 2000;

constexpr const char* kNotOpen = "the port is not open";

}  // namespace

CSerialComm::CSerialComm(platform::CClock& clock, std::unique_ptr<platform::ISerialPort> port)
    : CIoController(std::move(port)), m_clock(clock)
{
}

CSerialComm::~CSerialComm()
{
    CSerialComm::stopReader();
    CIoController::close();
}

int CSerialComm::open(const std::string& name)
{
    stopReader();  // an open replaces the descriptor the reader would watch
    if (!CIoController::open(name)) {
        return 0;
    }
    m_handle->raiseDtr();
    return 1;
}

int CSerialComm::close()
{
    stopReader();  // the reader must not wait on a descriptor that goes away
    return CIoController::close();
}

void CSerialComm::trace(bool sent, const std::uint8_t* bytes, std::size_t count)
{
    if (m_trace && count > 0) {
        m_trace(sent, bytes, count);
    }
}

unsigned CSerialComm::write(const std::uint8_t* buffer, unsigned count)
{
    if (count == 0) {
        return 0;
    }
    if (!isOpen()) {
        noteFailure("write", kNotOpen);
        return 0;
    }
    const std::uint32_t baud = m_handle->baudRate();
    const auto lineMs = static_cast<std::uint32_t>(platform::lineMicroseconds(count, baud) / 1000);
    m_writeStartUs = m_clock.microseconds();
    const std::size_t n = m_handle->write(buffer, count, kWriteSlackMs + 2 * lineMs);
    m_writeLineUs = platform::lineMicroseconds(n, baud);
    trace(true, buffer, n);
    return static_cast<unsigned>(n);
}

void CSerialComm::pauseAfterWrite(std::uint32_t ms)
{
    // What is left of the last write's line time. A clock that went back
    // (a tick count that wrapped) tells nothing: the whole line time then.
    const std::uint64_t now = m_clock.microseconds();
    const std::uint64_t elapsed = now >= m_writeStartUs ? now - m_writeStartUs : 0;
    const std::uint64_t onLineUs = m_writeLineUs > elapsed ? m_writeLineUs - elapsed : 0;
    m_writeLineUs = 0;  // waited out once, by the pause right after the write
    const std::uint64_t totalUs = onLineUs + std::uint64_t{ms} * 1000u;
    if (totalUs > 0) {
        m_clock.sleep(static_cast<std::uint32_t>((totalUs + 999) / 1000));
    }
}

unsigned CSerialComm::read(std::uint8_t* buffer, unsigned count)
{
    m_timedOut = 0;
    if (count == 0 || !isOpen()) {
        return 0;
    }
    // Only the reader's own reads end when the reader is stopped.
    const bool onReader = t_readerOf == this;
    const std::uint32_t start = m_clock.tickCount();
    for (;;) {
        if (m_handle->takeLineErrors() != 0) {
            return 0;
        }
        const int queued = m_handle->bytesWaiting();
        if (queued < 0) {
            return 0;  // the line is gone
        }
        if (static_cast<unsigned>(queued) >= count) {
            const std::size_t n = m_handle->readQueued(buffer, count);
            m_bytesTaken.fetch_add(n);
            trace(false, buffer, n);
            return static_cast<unsigned>(n);
        }
        const std::uint32_t limit = m_timeoutMs.load();
        const std::uint32_t elapsed = m_clock.tickCount() - start;
        if (limit != 0 && elapsed > limit) {
            m_timedOut = 1;
            return 0;
        }
        // Until just past the deadline; on a virtual clock look again every
        // millisecond, since its time moves by other threads' sleeps.
        int waitMs = limit == 0
                         ? -1
                         : static_cast<int>(std::min<std::uint32_t>(limit - elapsed + 1, 1u << 30));
        if (limit != 0 && !m_clock.followsRealTime()) {
            waitMs = 1;
        }
        const bool partial = queued > 0;
        if (partial) {
            waitMs = waitMs < 0 ? kPartialRecheckMs : std::min(waitMs, kPartialRecheckMs);
        }
        switch (m_handle->wait(waitMs, !partial, onReader)) {
            case platform::ISerialPort::Wait::Gone:
                return 0;
            case platform::ISerialPort::Wait::Woken:
                m_timedOut = 1;  // the reader is being stopped: the byte did not come in time
                return 0;
            case platform::ISerialPort::Wait::Readable:
            case platform::ISerialPort::Wait::TimedOut:
                break;
        }
    }
}

int CSerialComm::setTimeout(unsigned milliseconds)
{
    m_timeoutMs = milliseconds;
    return isOpen();
}

int CSerialComm::setState(const CIoState& state)
{
    const auto* serial = dynamic_cast<const CSerialCommState*>(&state);
    if (!serial) {
        return 0;
    }
    if (!isOpen()) {
        noteFailure("set line", kNotOpen);
        return 0;
    }
    const platform::LineSettings settings{serial->m_baudRate, serial->m_byteSize, serial->m_parity,
                                          serial->m_stopBits};
    return m_handle->setLine(settings) ? 1 : 0;
}

int CSerialComm::getState(CIoState& state)
{
    auto* serial = dynamic_cast<CSerialCommState*>(&state);
    if (!serial) {
        return 0;
    }
    platform::LineSettings settings{0, 0, 0, 0};
    const bool ok = isOpen() && m_handle->getLine(settings);
    serial->m_baudRate = ok ? settings.baudRate : 0;
    serial->m_byteSize = ok ? settings.byteSize : 0;
    serial->m_parity = ok ? settings.parity : 0;
    serial->m_stopBits = ok ? settings.stopBits : 0;
    return ok ? 1 : 0;
}

int CSerialComm::purge(int)
{
    if (isOpen()) {
        m_handle->takeLineErrors();  // clears the error state, as a purge does
        m_handle->purgeInput();
    }
    return 0;
}

int CSerialComm::startReader(ReceiveCallback callback, int userValue, unsigned threshold)
{
    if (m_readerIdle.load() == 0) {
        return readerFailure("a reader runs already");
    }
    if (!isOpen()) {
        return readerFailure(kNotOpen);
    }
    if (!m_handle->clearWake()) {
        return readerFailure(m_handle->lastError());
    }
    m_readerIdle = 0;
    try {
        m_thread = std::thread(&CSerialComm::readerLoop, this,
                               ReaderParams{threshold, std::move(callback), userValue});
    } catch (const std::system_error& e) {
        m_readerIdle = 1;
        return readerFailure(std::string("no thread for it (") + e.what() + ")");
    }
    return 1;
}

int CSerialComm::readerFailure(const std::string& why)
{
    noteFailure("start reader", why);
    return 0;
}

void CSerialComm::noteFailure(const std::string& step, const std::string& why)
{
    // A port that never opened has no device path: the name it was asked by.
    const std::string& path = devicePath().empty() ? m_triedName : devicePath();
    m_handle->noteError((path.empty() ? std::string() : path + ": ") + step + ": " + why);
}

int CSerialComm::stopReader()
{
    m_readerIdle = 1;
    if (!m_thread.joinable()) {
        return 1;
    }
    m_handle->wakeWaiter();
    m_thread.join();
    return 1;
}

void CSerialComm::onReceive(int, std::uint32_t)
{
    std::uint8_t dropped = 0;
    read(&dropped, 1);
}

void CSerialComm::readerLoop(ReaderParams params)
{
    t_readerOf = this;
    const unsigned threshold = params.threshold;
    long unchanged = -1;  // queue count of a handler call that read nothing and found nothing new
    bool gone = false;
    while (m_readerIdle.load() == 0) {
        if (gone) {
            m_handle->wait(-1, false, true);
            continue;
        }
        const std::uint32_t errors = m_handle->takeLineErrors();
        const int queued = m_handle->bytesWaiting();
        if (queued < 0) {
            gone = true;
            continue;
        }
        if (errors != 0 || (static_cast<unsigned>(queued) >= threshold && queued != unchanged)) {
            const std::uint64_t takenBefore = m_bytesTaken.load();
            if (params.callback) {
                params.callback(params.userValue, errors);
            } else {
                onReceive(params.userValue, errors);
            }
            // A handler that read something is called again for what is
            // queued now, even when as many bytes came during its call as it
            // took (a byte arriving in its pause). Only one that read nothing
            // and left the queue as it was waits for the count to change.
            const bool read = m_bytesTaken.load() != takenBefore;
            const int after = m_handle->bytesWaiting();
            unchanged = !read && after == queued ? queued : -1;
            continue;
        }
        // Nothing queued: the port says when something comes. Otherwise it
        // cannot say "more came", so look again shortly.
        const bool empty = queued == 0;
        if (empty) {
            unchanged = -1;
        }
        const auto woke = m_handle->wait(empty ? -1 : kUnchangedRecheckMs, empty, true);
        if (woke == platform::ISerialPort::Wait::Gone) {
            gone = true;
        }
    }
    t_readerOf = nullptr;
}

}  // namespace transport
