#include "platform/win32/CWin32SerialPort.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>

#include <windows.h>

#include "platform/PortErrors.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/LineDcb.h"

namespace platform::win32 {

struct CWin32SerialPort::Saved {
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
};

namespace {

// The driver's queues (received, to send).
constexpr DWORD kInputQueue = 4096;
constexpr DWORD kOutputQueue = 1024;

// How often a wait looks again when another thread waits for the port's
// events, and when the driver holds neither a comm event nor a read: each
// look is a ClearCommError, so the step trades CPU for how late input is
// seen (measured under wine: 5 ms costs about 2.6 % of a core, 2 ms about
// 5 %).
constexpr int kSharedWaitStepMs = 2;
constexpr int kNoEventsStepMs = 5;

// Held reads that end without a byte, one after the other, before a driver
// counts as one that does not hold them (a single one may be a purge or a
// line that went away).
constexpr int kEmptyHeldReadsForPolling = 4;

// A read of queued bytes completes at once; this long it may take on a
// loaded machine before it counts as stuck and is cancelled.
constexpr DWORD kReadCompletionMs = 1000;

// An OVERLAPPED with its manual-reset event, for one operation.
struct COverlapped {
    OVERLAPPED ov{};
    COverlapped() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~COverlapped()
    {
        if (ov.hEvent != nullptr) {
            ::CloseHandle(ov.hEvent);
        }
    }
    COverlapped(const COverlapped&) = delete;
    COverlapped& operator=(const COverlapped&) = delete;
    explicit operator bool() const { return ov.hEvent != nullptr; }
};

HANDLE asHandle(void* h)
{
    return static_cast<HANDLE>(h);
}

// The name of a port's mutex: one for every spelling of the path
// (\\.\com3, \\.\COM3), without the backslashes an object name may not
// hold past its namespace.
std::wstring portLockName(const std::string& path)
{
    std::wstring name = L"Local\\Tarnel serial port ";
    for (const char c : path) {
        name +=
            c == '\\' ? L'/' : static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

DWORD waitLimit(int ms)
{
    return ms < 0 ? INFINITE : static_cast<DWORD>(ms);
}

// Waits for an operation's `event` and the caller's `wake` (none: the event
// alone), at most `limitMs` (negative: for ever).
DWORD waitForEventOrWake(HANDLE event, HANDLE wake, int limitMs)
{
    const HANDLE objects[2] = {event, wake};
    const DWORD count = wake != nullptr ? 2 : 1;
    return ::WaitForMultipleObjects(count, objects, FALSE, waitLimit(limitMs));
}

std::uint32_t lineErrorsOf(DWORD flags)
{
    std::uint32_t errors = 0;
    errors |= (flags & CE_FRAME) ? kFrameError : 0u;
    errors |= (flags & CE_RXPARITY) ? kParityError : 0u;
    errors |= (flags & CE_OVERRUN) ? kOverrunError : 0u;
    errors |= (flags & CE_BREAK) ? kBreak : 0u;
    errors |= (flags & CE_RXOVER) ? kBufferOverrun : 0u;
    return errors;
}

// Ends an overlapped operation that has not completed and waits until the
// system has let go of its OVERLAPPED (which lives on the caller's stack).
DWORD cancelAndCollect(HANDLE h, OVERLAPPED& ov)
{
    ::CancelIoEx(h, &ov);
    DWORD done = 0;
    ::GetOverlappedResult(h, &ov, &done, TRUE);
    return done;
}

}  // namespace

CWin32SerialPort::CWin32SerialPort() : m_handle(INVALID_HANDLE_VALUE) {}

CWin32SerialPort::~CWin32SerialPort()
{
    close();
    if (void* wake = m_wakeEvent.exchange(nullptr); wake != nullptr) {
        ::CloseHandle(asHandle(wake));
    }
}

bool CWin32SerialPort::isOpen() const
{
    return m_handle.load() != INVALID_HANDLE_VALUE;
}

void CWin32SerialPort::setError(const std::string& text)
{
    m_error.set(text);
}

std::string CWin32SerialPort::lastError() const
{
    return m_error.get();
}

bool CWin32SerialPort::fail(const std::string& step, std::uint32_t code)
{
    setError(stepFailedText(m_path, step, systemErrorText(code)));
    return false;
}

// A step of open that failed after CreateFile: the handle goes again.
bool CWin32SerialPort::failOpen(const std::string& what, const std::string& step,
                                std::uint32_t code)
{
    setError(m_path + ": " + what + " (" + step + ": " + systemErrorText(code) + ")");
    ::CloseHandle(asHandle(m_handle.load()));
    forget();
    return false;
}

void CWin32SerialPort::releaseLock()
{
    if (m_portLock != nullptr) {
        ::CloseHandle(asHandle(m_portLock));
        m_portLock = nullptr;
    }
}

void CWin32SerialPort::forget()
{
    m_handle.store(INVALID_HANDLE_VALUE);
    m_path.clear();
    m_saved.reset();
    m_baudRate = 0;
    releaseLock();
    std::lock_guard lock(m_mutex);
    m_pendingErrors = 0;
    m_hasAhead = false;
}

bool CWin32SerialPort::open(const std::string& path)
{
    if (isOpen() && !close()) {
        return false;  // the handle before could not be let go
    }
    // The mutex first, so a port another Tarnel holds is not touched at all.
    const HANDLE lock = ::CreateMutexW(nullptr, FALSE, portLockName(path).c_str());
    if (lock == nullptr) {
        setError(path + ": CreateMutex: " + systemErrorText(::GetLastError()));
        return false;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(lock);
        setError(path + " is busy: another Tarnel program holds it");
        return false;
    }
    m_portLock = lock;
    // Share mode 0: nobody else may open the port while this handle is open,
    // and an open while another program holds it fails.
    const HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        releaseLock();
        const std::string reason = " (CreateFile: " + systemErrorText(code) + ")";
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_BUSY) {
            setError(path + " is busy: another program holds it" + reason);
        } else if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            setError(path + ": no such device" + reason);
        } else {
            setError(path + ": CreateFile: " + systemErrorText(code));
        }
        return false;
    }
    m_handle.store(h);
    m_path = path;
    auto saved = std::make_unique<Saved>();
    saved->dcb.DCBlength = sizeof saved->dcb;
    if (!::GetCommState(h, &saved->dcb)) {
        return failOpen("not a serial device", "GetCommState", ::GetLastError());
    }
    if (!::GetCommTimeouts(h, &saved->timeouts)) {
        return failOpen("cannot read the time-outs", "GetCommTimeouts", ::GetLastError());
    }
    if (!::SetupComm(h, kInputQueue, kOutputQueue)) {
        return failOpen(
            "Couldn't set buffer",
            "SetupComm " + std::to_string(kInputQueue) + "/" + std::to_string(kOutputQueue),
            ::GetLastError());
    }
    // ReadFile returns at once with what is queued; writes have no driver
    // time-out, they are bounded by their own wait.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!::SetCommTimeouts(h, &timeouts)) {
        return failOpen("cannot switch the read time-outs off", "SetCommTimeouts",
                        ::GetLastError());
    }
    if (!::SetCommMask(h, EV_RXCHAR | EV_ERR)) {
        return failOpen("cannot watch for input", "SetCommMask", ::GetLastError());
    }
    m_saved = std::move(saved);
    m_noCommEvents = false;
    m_noHeldRead = false;
    m_emptyHeldReads = 0;
    // Errors of the line before this open are not ours to report.
    DWORD flags = 0;
    ::ClearCommError(h, &flags, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_pendingErrors = 0;
        m_hasAhead = false;
    }
    setError({});
    return true;
}

bool CWin32SerialPort::close()
{
    const HANDLE h = asHandle(m_handle.load());
    if (h == INVALID_HANDLE_VALUE) {
        return true;
    }
    if (m_saved) {
        // Best effort: the device may be gone.
        ::SetCommState(h, &m_saved->dcb);
        ::SetCommTimeouts(h, &m_saved->timeouts);
    }
    if (!::CloseHandle(h)) {
        // Handle and path stay, so the caller still names the port.
        return fail("CloseHandle", ::GetLastError());
    }
    forget();
    return true;
}

bool CWin32SerialPort::raiseDtr()
{
    ::EscapeCommFunction(asHandle(m_handle.load()), SETDTR);
    return true;
}

bool CWin32SerialPort::setLine(const LineSettings& s)
{
    if (s.baudRate == 0) {
        setError(m_path + ": unsupported baud rate 0");
        return false;
    }
    if (s.byteSize < 5 || s.byteSize > 8) {
        setError(m_path + ": unsupported data bits " + std::to_string(s.byteSize));
        return false;
    }
    // The parity codes are the DCB's (NOPARITY 0 to SPACEPARITY 4).
    if (s.parity > SPACEPARITY) {
        setError(m_path + ": unsupported parity code " + std::to_string(s.parity));
        return false;
    }
    if (s.stopBits != ONESTOPBIT && s.stopBits != TWOSTOPBITS) {
        setError(m_path + ": unsupported stop-bit code " + std::to_string(s.stopBits));
        return false;
    }
    const HANDLE h = asHandle(m_handle.load());
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb)) {
        return fail("GetCommState", ::GetLastError());
    }
    DCB before = dcb;  // SetCommState takes it as non-const
    dcb = lineDcb(dcb, s);
    if (!::SetCommState(h, &dcb)) {
        return fail("SetCommState", ::GetLastError());
    }
    DCB back{};
    back.DCBlength = sizeof back;
    if (!::GetCommState(h, &back)) {
        return fail("GetCommState after SetCommState", ::GetLastError());
    }
    const bool took = back.BaudRate == dcb.BaudRate && back.ByteSize == dcb.ByteSize &&
                      back.Parity == dcb.Parity && back.StopBits == dcb.StopBits && !back.fOutX &&
                      !back.fInX;
    if (!took) {
        // Part of them may have been taken (a pseudo-terminal keeps 8 data
        // bits and no parity but takes the rate): the previous ones return.
        ::SetCommState(h, &before);
        setError(lineRefusedText(m_path, s));
        return false;
    }
    m_baudRate = s.baudRate;
    return true;
}

bool CWin32SerialPort::getLine(LineSettings& s)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(asHandle(m_handle.load()), &dcb)) {
        s = {0, 0, 0, 0};
        return fail("GetCommState", ::GetLastError());
    }
    s.baudRate = dcb.BaudRate;
    s.byteSize = dcb.ByteSize;
    s.parity = dcb.Parity;
    s.stopBits = dcb.StopBits;
    return true;
}

bool CWin32SerialPort::commStatus(std::uint32_t& inQueue, std::uint32_t& outQueue,
                                  std::uint32_t& code)
{
    DWORD flags = 0;
    COMSTAT stat{};
    if (!::ClearCommError(asHandle(m_handle.load()), &flags, &stat)) {
        code = ::GetLastError();
        return false;
    }
    if (flags != 0) {
        std::lock_guard lock(m_mutex);
        m_pendingErrors |= flags;
    }
    inQueue = stat.cbInQue;
    outQueue = stat.cbOutQue;
    return true;
}

int CWin32SerialPort::bytesWaiting()
{
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    std::uint32_t code = 0;
    const bool counted = commStatus(in, out, code);
    bool ahead = false;
    {
        std::lock_guard lock(m_mutex);
        ahead = m_hasAhead;
    }
    if (!counted) {
        fail("ClearCommError", code);
        return ahead ? 1 : -1;  // the byte kept is still there to read
    }
    return static_cast<int>(std::min<std::uint32_t>(in, INT_MAX - 1)) + (ahead ? 1 : 0);
}

std::uint32_t CWin32SerialPort::takeLineErrors()
{
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    std::uint32_t code = 0;
    commStatus(in, out, code);  // no status: what earlier calls kept
    std::lock_guard lock(m_mutex);
    const std::uint32_t errors = lineErrorsOf(m_pendingErrors);
    m_pendingErrors = 0;
    return errors;
}

bool CWin32SerialPort::purgeInput()
{
    const HANDLE h = asHandle(m_handle.load());
    if (!::PurgeComm(h, PURGE_RXCLEAR)) {
        return fail("PurgeComm", ::GetLastError());
    }
    DWORD flags = 0;
    ::ClearCommError(h, &flags, nullptr);
    std::lock_guard lock(m_mutex);
    m_pendingErrors = 0;
    m_hasAhead = false;
    return true;
}

bool CWin32SerialPort::drainOutput(std::size_t& unsent, std::uint32_t budgetMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    for (;;) {
        std::uint32_t in = 0;
        std::uint32_t queued = 0;
        std::uint32_t code = 0;
        if (!commStatus(in, queued, code)) {
            return fail("ClearCommError", code);
        }
        if (queued == 0) {
            unsent = 0;
            return true;
        }
        unsent = queued;
        const int left = msUntil(deadline);
        if (left == 0) {
            setError(notSentText(m_path, queued));
            return false;
        }
        ::Sleep(static_cast<DWORD>(drainPauseMs(queued, m_baudRate, left)));
    }
}

std::size_t CWin32SerialPort::write(const std::uint8_t* data, std::size_t count,
                                    std::uint32_t timeoutMs)
{
    const HANDLE h = asHandle(m_handle.load());
    if (h == INVALID_HANDLE_VALUE || count == 0) {
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    COverlapped op;
    if (!op) {
        fail("write: CreateEvent", ::GetLastError());
        return 0;
    }
    std::size_t done = 0;
    while (done < count) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        if (!::WriteFile(h, data + done, chunk, nullptr, &op.ov) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            fail("WriteFile", ::GetLastError());
            return done;
        }
        const bool completed =
            ::WaitForSingleObject(op.ov.hEvent, waitLimit(msUntil(deadline))) == WAIT_OBJECT_0;
        DWORD written = 0;
        if (!completed) {
            written = cancelAndCollect(h, op.ov);
            done += written;
            setError(notTakenText(m_path, count - done));
            return done;
        }
        if (!::GetOverlappedResult(h, &op.ov, &written, FALSE)) {
            fail("WriteFile", ::GetLastError());
            return done + written;
        }
        done += written;
        if (written == 0) {
            setError(notTakenText(m_path, count - done));
            return done;
        }
    }
    std::size_t unsent = 0;
    if (!drainOutput(unsent, static_cast<std::uint32_t>(msUntil(deadline)))) {
        return sentAfterDrain(done, unsent);
    }
    return done;
}

std::size_t CWin32SerialPort::readQueued(std::uint8_t* data, std::size_t count)
{
    const HANDLE h = asHandle(m_handle.load());
    if (h == INVALID_HANDLE_VALUE || count == 0) {
        return 0;
    }
    // The byte a wait took came before all that is queued now.
    std::size_t taken = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_hasAhead) {
            data[0] = m_ahead;
            m_hasAhead = false;
            taken = 1;
        }
    }
    return taken + readFromQueue(h, data + taken, count - taken);
}

std::size_t CWin32SerialPort::readFromQueue(void* handle, std::uint8_t* data, std::size_t count)
{
    const HANDLE h = asHandle(handle);
    if (count == 0) {
        return 0;
    }
    // Only what is queued is asked for: wine's overlapped ReadFile on a comm
    // port waits for input on an empty queue despite the read time-outs (on
    // Windows it returns at once).
    std::uint32_t queued = 0;
    std::uint32_t out = 0;
    std::uint32_t code = 0;
    if (!commStatus(queued, out, code)) {
        fail("ClearCommError", code);
        return 0;
    }
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>({count, queued, 1u << 30}));
    if (chunk == 0) {
        return 0;
    }
    COverlapped op;
    if (!op) {
        fail("read: CreateEvent", ::GetLastError());
        return 0;
    }
    if (!::ReadFile(h, data, chunk, nullptr, &op.ov) && ::GetLastError() != ERROR_IO_PENDING) {
        fail("ReadFile", ::GetLastError());
        return 0;
    }
    DWORD got = 0;
    if (::WaitForSingleObject(op.ov.hEvent, kReadCompletionMs) != WAIT_OBJECT_0) {
        return cancelAndCollect(h, op.ov);  // the bytes were taken by another reader
    }
    if (!::GetOverlappedResult(h, &op.ov, &got, FALSE)) {
        fail("ReadFile", ::GetLastError());
    }
    return got;
}

bool CWin32SerialPort::clearWake()
{
    void* wake = m_wakeEvent.load();
    if (wake == nullptr) {
        wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (wake == nullptr) {
            setError("no wake-up event (CreateEvent: " + systemErrorText(::GetLastError()) + ")");
            return false;
        }
        m_wakeEvent.store(wake);
        return true;
    }
    ::ResetEvent(asHandle(wake));
    return true;
}

void CWin32SerialPort::wakeWaiter()
{
    if (void* wake = m_wakeEvent.load(); wake != nullptr) {
        ::SetEvent(asHandle(wake));
    }
}

ISerialPort::Wait CWin32SerialPort::wait(int timeoutMs, bool watchPort, bool watchWake)
{
    const HANDLE wake = watchWake ? asHandle(m_wakeEvent.load()) : nullptr;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto limit = [&] { return timeoutMs < 0 ? -1 : msUntil(deadline); };
    if (!watchPort) {
        if (wake != nullptr) {
            return ::WaitForSingleObject(wake, waitLimit(timeoutMs)) == WAIT_OBJECT_0
                       ? Wait::Woken
                       : Wait::TimedOut;
        }
        ::Sleep(waitLimit(timeoutMs));
        return Wait::TimedOut;
    }
    for (;;) {
        if (wake != nullptr && ::WaitForSingleObject(wake, 0) == WAIT_OBJECT_0) {
            return Wait::Woken;
        }
        // What is queued or pending now ends the wait: the comm events tell
        // only of what comes after they are asked for.
        const int queued = bytesWaiting();
        if (queued < 0) {
            return Wait::Gone;
        }
        bool errors = false;
        {
            std::lock_guard lock(m_mutex);
            errors = m_pendingErrors != 0;
        }
        if (queued > 0 || errors) {
            return Wait::Readable;
        }
        const int left = limit();
        if (left == 0) {
            return Wait::TimedOut;
        }
        const Wait result = waitForCommEvent(wake, left);
        if (result != Wait::Readable) {
            return result;
        }
        // An event came: look at the queue and the errors again above, so a
        // byte another thread took meanwhile does not count.
    }
}

// Waits one step of `stepMs` (at most `limitMs`) for the wake-up event;
// Readable when it merely waited, so that the caller looks again.
ISerialPort::Wait CWin32SerialPort::pollStep(void* wakeEvent, int limitMs, int stepMs)
{
    const DWORD step = static_cast<DWORD>(limitMs < 0 ? stepMs : std::min(limitMs, stepMs));
    if (wakeEvent != nullptr) {
        return ::WaitForSingleObject(asHandle(wakeEvent), step) == WAIT_OBJECT_0 ? Wait::Woken
                                                                                 : Wait::Readable;
    }
    ::Sleep(step);
    return Wait::Readable;
}

// One wait for EV_RXCHAR | EV_ERR, the wake-up event or `limitMs` (-1: no
// limit). Readable also when it could not wait for the events and merely
// waited a step.
ISerialPort::Wait CWin32SerialPort::waitForCommEvent(void* wakeEvent, int limitMs)
{
    const HANDLE wake = asHandle(wakeEvent);
    const HANDLE h = asHandle(m_handle.load());
    std::unique_lock watch(m_watchMutex, std::try_to_lock);
    if (!watch.owns_lock()) {
        return pollStep(wake, limitMs, kSharedWaitStepMs);  // another thread waits on the port
    }
    if (m_noCommEvents.load()) {
        return waitForByte(wake, limitMs);
    }
    COverlapped op;
    if (!op) {
        return pollStep(wake, limitMs, kSharedWaitStepMs);
    }
    DWORD mask = 0;
    if (::WaitCommEvent(h, &mask, &op.ov)) {
        return Wait::Readable;
    }
    if (::GetLastError() != ERROR_IO_PENDING) {
        // A device that is gone also fails ClearCommError, which the caller
        // sees next; one that has no events is waited on by a read.
        m_noCommEvents = true;
        return waitForByte(wake, limitMs);
    }
    // A byte that came between the caller's look and the start of the wait
    // raised no event.
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    std::uint32_t code = 0;
    if (!commStatus(in, out, code) || in > 0) {
        cancelAndCollect(h, op.ov);
        return Wait::Readable;
    }
    const DWORD r = waitForEventOrWake(op.ov.hEvent, wake, limitMs);
    if (r == WAIT_OBJECT_0) {
        DWORD ignored = 0;
        if (!::GetOverlappedResult(h, &op.ov, &ignored, FALSE)) {
            // Ended without an event: wine ends every such wait at once on a
            // line without modem signals (a pseudo-terminal), where TIOCMGET
            // fails. Waited on by a read from now on (a device that is gone
            // fails the caller's next ClearCommError).
            m_noCommEvents = true;
            return waitForByte(wake, limitMs);
        }
        return Wait::Readable;
    }
    cancelAndCollect(h, op.ov);
    return waitEnded(r);
}

// What a wait of waitForEventOrWake that did not end on the event says.
ISerialPort::Wait CWin32SerialPort::waitEnded(std::uint32_t result)
{
    if (result == WAIT_OBJECT_0 + 1) {
        return Wait::Woken;
    }
    if (result == WAIT_TIMEOUT) {
        return Wait::TimedOut;
    }
    fail("WaitForMultipleObjects", ::GetLastError());
    return Wait::Gone;
}

void CWin32SerialPort::keepAhead(std::uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    m_ahead = byte;
    m_hasAhead = true;
}

// The wait of a driver without comm events: an overlapped ReadFile of one
// byte, which wine holds on an empty queue until a byte comes (a hold that
// costs no CPU, where looking at the queue costs a server call each time).
// The byte it brings is kept for readQueued. Called with m_watchMutex held,
// so no other wait reads meanwhile; the caller found the queue empty.
ISerialPort::Wait CWin32SerialPort::waitForByte(void* wakeEvent, int limitMs)
{
    const HANDLE wake = asHandle(wakeEvent);
    const HANDLE h = asHandle(m_handle.load());
    if (m_noHeldRead.load()) {
        return pollStep(wake, limitMs, kNoEventsStepMs);
    }
    {
        // Another thread's wait may have kept a byte since the caller looked.
        std::lock_guard lock(m_mutex);
        if (m_hasAhead) {
            return Wait::Readable;
        }
    }
    COverlapped op;
    if (!op) {
        return pollStep(wake, limitMs, kNoEventsStepMs);
    }
    std::uint8_t byte = 0;
    DWORD got = 0;
    if (::ReadFile(h, &byte, 1, nullptr, &op.ov)) {
        ::GetOverlappedResult(h, &op.ov, &got, FALSE);
        if (got == 1) {
            keepAhead(byte);
            return Wait::Readable;
        }
        // Returned at once with nothing, as the read time-outs ask: a driver
        // that does not hold the read. Polled from now on.
        m_noHeldRead = true;
        return pollStep(wake, limitMs, kNoEventsStepMs);
    }
    if (::GetLastError() != ERROR_IO_PENDING) {
        // A device that is gone fails the caller's next ClearCommError.
        m_noHeldRead = true;
        return pollStep(wake, limitMs, kNoEventsStepMs);
    }
    const DWORD r = waitForEventOrWake(op.ov.hEvent, wake, limitMs);
    if (r == WAIT_OBJECT_0) {
        if (::GetOverlappedResult(h, &op.ov, &got, FALSE) && got == 1) {
            m_emptyHeldReads = 0;
            keepAhead(byte);
            return Wait::Readable;
        }
        // Ended without a byte: one step of polling, so that a driver that
        // ends every held read so is not spun on, and polled for good after
        // a few (a device that is gone fails the caller's next look).
        if (++m_emptyHeldReads >= kEmptyHeldReadsForPolling) {
            m_noHeldRead = true;
        }
        return pollStep(wake, limitMs, kNoEventsStepMs);
    }
    // A byte may come while the read is being cancelled: it is the line's
    // next byte and is kept, not lost.
    if (cancelAndCollect(h, op.ov) == 1) {
        m_emptyHeldReads = 0;
        keepAhead(byte);
        return Wait::Readable;  // the caller looks at the wake-up first
    }
    return waitEnded(r);
}

}  // namespace platform::win32

namespace platform {

std::unique_ptr<ISerialPort> makeSystemSerialPort()
{
    return std::make_unique<win32::CWin32SerialPort>();
}

}  // namespace platform
