#include "platform/CMemoryPort.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <utility>

namespace platform {

struct CMemoryLine {
    explicit CMemoryLine(CClock& c, std::string p) : clock(c), expectedPath(std::move(p)) {}

    CClock& clock;
    const std::string expectedPath;

    mutable std::mutex mutex;  // guards everything below
    mutable std::condition_variable changed;

    const CMemoryPort* holder = nullptr;  // the device end that has it open
    std::string openRefusal;
    std::string closeFailure;
    bool gone = false;
    std::size_t hangUpAfter = std::numeric_limits<std::size_t>::max();

    std::deque<std::uint8_t> toDevice;
    std::vector<std::uint8_t> fromDevice;
    std::size_t written = 0;
    std::uint32_t pendingErrors = 0;

    bool writesHeld = false;
    bool writeWaiting = false;
    std::size_t heldLooks = 0;
    bool shortNext = false;
    std::size_t shortTaken = 0;

    LineSettings settings{9600, 8, 0, 0};
    std::vector<LineSettings> applied;
    bool dtr = false;
    std::size_t dtrRaises = 0;
    std::size_t purges = 0;
    std::size_t writes = 0;
    std::uint32_t lastBudgetMs = 0;

    std::size_t waitsBegun = 0;
    int waiting = 0;
    int parked = 0;  // of those waiting: in a wait that nothing on the line ends
};

namespace {

// The rates a serial driver commonly takes (those termios names).
constexpr std::uint32_t kRates[] = {
    50,     75,     110,     134,     150,     200,     300,     600,     1200,    1800,
    2400,   4800,   9600,    19200,   38400,   57600,   115200,  230400,  460800,  500000,
    576000, 921600, 1000000, 1152000, 1500000, 2000000, 2500000, 3000000, 3500000, 4000000,
};

// Waits for the device end's threads are in real time, as the system's are.
using Steady = std::chrono::steady_clock;

}  // namespace

CMemoryPort::CMemoryPort(std::shared_ptr<CMemoryLine> line) : m_line(std::move(line)) {}

CMemoryPort::~CMemoryPort()
{
    {
        // A close failure the far end asked for does not outlive the port:
        // the line must not name a holder that is gone.
        std::lock_guard lock(m_line->mutex);
        if (holdsLine()) {
            m_line->closeFailure.clear();
        }
    }
    close();
}

bool CMemoryPort::holdsLine() const
{
    return m_line->holder == this;
}

bool CMemoryPort::fail(const std::string& text)
{
    m_lastError = text;
    return false;
}

bool CMemoryPort::open(const std::string& path)
{
    if (isOpen() && !close()) {
        return false;
    }
    std::lock_guard lock(m_line->mutex);
    m_path = path;
    if (m_line->gone || (!m_line->expectedPath.empty() && path != m_line->expectedPath)) {
        m_path.clear();
        return fail(path + ": no such device");
    }
    if (!m_line->openRefusal.empty()) {
        m_path.clear();
        return fail(path + ": " + m_line->openRefusal);
    }
    if (m_line->holder != nullptr) {
        m_path.clear();
        return fail(path + " is busy: another program holds it");
    }
    m_line->holder = this;
    m_saved = m_line->settings;
    m_woken = false;
    m_lastError.clear();
    m_line->changed.notify_all();
    return true;
}

bool CMemoryPort::close()
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return true;
    }
    if (!m_line->closeFailure.empty()) {
        const std::string reason = std::move(m_line->closeFailure);
        m_line->closeFailure.clear();
        return fail(m_path + ": close: " + reason);
    }
    // As a tty's last close: settings back, DTR down, unread input dropped.
    m_line->settings = m_saved;
    m_line->dtr = false;
    m_line->toDevice.clear();
    m_line->pendingErrors = 0;
    m_line->holder = nullptr;
    m_path.clear();
    m_baudRate = 0;
    m_line->changed.notify_all();
    return true;
}

bool CMemoryPort::isOpen() const
{
    std::lock_guard lock(m_line->mutex);
    return holdsLine();
}

bool CMemoryPort::raiseDtr()
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return fail(m_path + ": raise DTR: the port is not open");
    }
    m_line->dtr = true;
    ++m_line->dtrRaises;
    return true;
}

bool CMemoryPort::setLine(const LineSettings& s)
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return fail(m_path + ": set line: the port is not open");
    }
    if (std::find(std::begin(kRates), std::end(kRates), s.baudRate) == std::end(kRates)) {
        return fail(m_path + ": unsupported baud rate " + std::to_string(s.baudRate));
    }
    if (s.byteSize < 5 || s.byteSize > 8) {
        return fail(m_path + ": unsupported data bits " + std::to_string(s.byteSize));
    }
    if (s.parity > 4) {
        return fail(m_path + ": unsupported parity code " + std::to_string(s.parity));
    }
    if (s.stopBits != 0 && s.stopBits != 2) {
        return fail(m_path + ": unsupported stop-bit code " + std::to_string(s.stopBits));
    }
    m_line->settings = s;
    m_line->applied.push_back(s);
    m_baudRate = s.baudRate;
    return true;
}

bool CMemoryPort::getLine(LineSettings& s)
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        s = {0, 0, 0, 0};
        return fail(m_path + ": get line: the port is not open");
    }
    s = m_line->settings;
    return true;
}

int CMemoryPort::bytesWaiting()
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        fail(m_path + ": queue count: the port is not open");
        return -1;
    }
    return static_cast<int>(m_line->toDevice.size());
}

std::uint32_t CMemoryPort::takeLineErrors()
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return 0;
    }
    return std::exchange(m_line->pendingErrors, 0u);
}

bool CMemoryPort::purgeInput()
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return fail(m_path + ": purge: the port is not open");
    }
    m_line->toDevice.clear();
    m_line->pendingErrors = 0;
    ++m_line->purges;
    return true;
}

std::size_t CMemoryPort::write(const std::uint8_t* data, std::size_t count, std::uint32_t timeoutMs)
{
    std::unique_lock lock(m_line->mutex);
    if (!holdsLine() || count == 0) {
        return 0;
    }
    CMemoryLine& line = *m_line;
    ++line.writes;
    line.lastBudgetMs = timeoutMs;
    // A held-up write waits for the release, giving up once its budget has
    // passed on the line's clock. A clock that does not follow real time
    // moves by other threads' sleeps: look at it every millisecond.
    const std::uint32_t start = line.clock.tickCount();
    const bool realTime = line.clock.followsRealTime();
    while (line.writesHeld && !line.gone) {
        const std::uint32_t elapsed = line.clock.tickCount() - start;
        if (elapsed >= timeoutMs) {
            line.writeWaiting = false;
            fail(m_path + ": write: line blocked, " + std::to_string(count) + " bytes not taken");
            return 0;
        }
        ++line.heldLooks;
        if (!line.writeWaiting) {
            line.writeWaiting = true;
            line.changed.notify_all();
        }
        line.changed.wait_for(lock, std::chrono::milliseconds(realTime ? timeoutMs - elapsed : 1));
    }
    line.writeWaiting = false;
    if (line.gone) {
        fail(m_path + ": write: the line is gone (hang-up)");
        return 0;
    }
    std::size_t taken = count;
    if (line.shortNext) {
        taken = std::min(taken, line.shortTaken);
        line.shortNext = false;
    }
    const bool goes = line.hangUpAfter <= taken;
    if (goes) {
        taken = line.hangUpAfter;
    }
    line.hangUpAfter -= taken;
    line.fromDevice.insert(line.fromDevice.end(), data, data + taken);
    line.written += taken;
    if (goes) {
        line.gone = true;
        line.hangUpAfter = std::numeric_limits<std::size_t>::max();
    }
    line.changed.notify_all();
    if (taken < count) {
        fail(goes ? m_path + ": write: the line is gone (hang-up)"
                  : m_path + ": write: the driver took " + std::to_string(taken) + " of " +
                        std::to_string(count) + " bytes");
    }
    return taken;
}

std::size_t CMemoryPort::readQueued(std::uint8_t* data, std::size_t count)
{
    std::lock_guard lock(m_line->mutex);
    if (!holdsLine()) {
        return 0;
    }
    std::deque<std::uint8_t>& queue = m_line->toDevice;
    const std::size_t n = std::min(count, queue.size());
    std::copy_n(queue.begin(), n, data);
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

ISerialPort::Wait CMemoryPort::wait(int timeoutMs, bool watchPort, bool watchWake)
{
    std::unique_lock lock(m_line->mutex);
    CMemoryLine& line = *m_line;
    ++line.waitsBegun;
    ++line.waiting;
    const bool parks = timeoutMs < 0 && !watchPort;
    if (parks) {
        ++line.parked;
    }
    line.changed.notify_all();
    const auto deadline = Steady::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    Wait result = Wait::TimedOut;
    for (;;) {
        const bool open = holdsLine();
        if (watchWake && m_woken) {
            result = Wait::Woken;
            break;
        }
        if (watchPort && open && (!line.toDevice.empty() || line.pendingErrors != 0)) {
            result = Wait::Readable;
            break;
        }
        if (watchPort && open && line.gone) {
            fail(m_path + ": the line is gone (hang-up)");
            result = Wait::Gone;
            break;
        }
        if (timeoutMs < 0) {
            line.changed.wait(lock);
        } else if (line.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            result = Wait::TimedOut;
            break;
        }
    }
    --line.waiting;
    if (parks) {
        --line.parked;
    }
    return result;
}

void CMemoryPort::wakeWaiter()
{
    std::lock_guard lock(m_line->mutex);
    m_woken = true;
    m_line->changed.notify_all();
}

bool CMemoryPort::clearWake()
{
    std::lock_guard lock(m_line->mutex);
    m_woken = false;
    return true;
}

std::string CMemoryPort::lastError() const
{
    std::lock_guard lock(m_line->mutex);
    return m_lastError;
}

void CMemoryPort::noteError(const std::string& text)
{
    std::lock_guard lock(m_line->mutex);
    m_lastError = text;
}

CMemoryFarEnd::CMemoryFarEnd(CClock& clock, std::string path)
    : m_line(std::make_shared<CMemoryLine>(clock, std::move(path)))
{
}

CMemoryFarEnd::~CMemoryFarEnd()
{
    hangUp();
}

std::unique_ptr<CMemoryPort> CMemoryFarEnd::makePort()
{
    return std::make_unique<CMemoryPort>(m_line);
}

bool CMemoryFarEnd::send(const Bytes& bytes)
{
    std::lock_guard lock(m_line->mutex);
    if (m_line->holder == nullptr || m_line->gone) {
        return false;
    }
    m_line->toDevice.insert(m_line->toDevice.end(), bytes.begin(), bytes.end());
    m_line->changed.notify_all();
    return true;
}

CMemoryFarEnd::Bytes CMemoryFarEnd::receive()
{
    std::lock_guard lock(m_line->mutex);
    return std::exchange(m_line->fromDevice, {});
}

std::size_t CMemoryFarEnd::writtenCount() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->written;
}

std::size_t CMemoryFarEnd::queuedAtDevice() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->toDevice.size();
}

void CMemoryFarEnd::injectLineError(std::uint32_t flags)
{
    std::lock_guard lock(m_line->mutex);
    if (m_line->holder != nullptr) {
        m_line->pendingErrors |= flags;
        m_line->changed.notify_all();
    }
}

void CMemoryFarEnd::shortenNextWrite(std::size_t taken)
{
    std::lock_guard lock(m_line->mutex);
    m_line->shortNext = true;
    m_line->shortTaken = taken;
}

void CMemoryFarEnd::blockWrites()
{
    std::lock_guard lock(m_line->mutex);
    m_line->writesHeld = true;
}

void CMemoryFarEnd::releaseWrites()
{
    std::lock_guard lock(m_line->mutex);
    m_line->writesHeld = false;
    m_line->changed.notify_all();
}

void CMemoryFarEnd::hangUp()
{
    std::lock_guard lock(m_line->mutex);
    m_line->gone = true;
    m_line->changed.notify_all();
}

void CMemoryFarEnd::hangUpAfter(std::size_t bytes)
{
    std::lock_guard lock(m_line->mutex);
    m_line->hangUpAfter = bytes;
    if (bytes == 0) {
        m_line->gone = true;
        m_line->changed.notify_all();
    }
}

void CMemoryFarEnd::refuseOpen(std::string reason)
{
    std::lock_guard lock(m_line->mutex);
    m_line->openRefusal = std::move(reason);
}

void CMemoryFarEnd::failNextClose(std::string reason)
{
    std::lock_guard lock(m_line->mutex);
    m_line->closeFailure = std::move(reason);
}

bool CMemoryFarEnd::deviceOpen() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->holder != nullptr;
}

std::string CMemoryFarEnd::openedPath() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->holder ? m_line->holder->path() : std::string();
}

bool CMemoryFarEnd::dtr() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->dtr;
}

std::size_t CMemoryFarEnd::dtrRaises() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->dtrRaises;
}

LineSettings CMemoryFarEnd::lineSettings() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->settings;
}

std::vector<LineSettings> CMemoryFarEnd::settingsApplied() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->applied;
}

std::size_t CMemoryFarEnd::purges() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->purges;
}

std::size_t CMemoryFarEnd::writeCount() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->writes;
}

std::uint32_t CMemoryFarEnd::lastWriteBudgetMs() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->lastBudgetMs;
}

std::size_t CMemoryFarEnd::heldWriteLooks() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->heldLooks;
}

std::size_t CMemoryFarEnd::waits() const
{
    std::lock_guard lock(m_line->mutex);
    return m_line->waitsBegun;
}

bool CMemoryFarEnd::awaitWaiting(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_line->mutex);
    return m_line->changed.wait_for(lock, limit, [&] { return m_line->waiting > 0; });
}

bool CMemoryFarEnd::awaitParked(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_line->mutex);
    return m_line->changed.wait_for(lock, limit, [&] { return m_line->parked > 0; });
}

bool CMemoryFarEnd::awaitWaits(std::size_t total, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_line->mutex);
    return m_line->changed.wait_for(lock, limit, [&] { return m_line->waitsBegun >= total; });
}

bool CMemoryFarEnd::awaitHeldWrite(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_line->mutex);
    return m_line->changed.wait_for(lock, limit, [&] { return m_line->writeWaiting; });
}

bool CMemoryFarEnd::awaitDevice(bool open, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_line->mutex);
    return m_line->changed.wait_for(lock, limit, [&] {
        return !m_line->fromDevice.empty() || (m_line->holder != nullptr) != open;
    });
}

}  // namespace platform
