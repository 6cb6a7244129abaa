#include "sim/CInstrumentSim.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace sim {
namespace {

// Garbage that a confused line might carry: anything but the real answer.
std::vector<std::uint8_t> noiseBytes(std::uint32_t count)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t state = 0x2545F491u;
    while (bytes.size() < count) {
        state = state * 1664525u + 1013904223u;
        auto b = static_cast<std::uint8_t>(state >> 24);
        if (b != 0xB0) {
            bytes.push_back(b);
        }
    }
    return bytes;
}

}  // namespace

CInstrumentSim::CInstrumentSim(platform::CClock& clock, SimOptions options)
    : m_clock(clock), m_options(options), m_checker(options.toleranceMs)
{
    m_slavePath = m_pty.slavePath();
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "simulator: pipe");
    }
}

CInstrumentSim::~CInstrumentSim()
{
    join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CInstrumentSim::start()
{
    m_thread = std::thread([this] { run(); });
}

void CInstrumentSim::stop()
{
    char c = 1;
    [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
}

void CInstrumentSim::join()
{
    if (m_thread.joinable()) {
        stop();
        m_thread.join();
    }
}

SimReport CInstrumentSim::report() const
{
    std::lock_guard lock(m_mutex);
    return m_checker.report();
}

void CInstrumentSim::run()
{
    while (!m_finished) {
        int master = -1;
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            master = m_pty.master();
            timeout = msUntilAnswer();
        }
        pollfd fds[2] = {{master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (!drain()) {
            return;
        }
        if (fds[1].revents & POLLIN) {
            close();
            return;
        }
    }
}

int CInstrumentSim::msUntilAnswer()
{
    if (!m_answerAt || m_answered) {
        return -1;
    }
    auto left = static_cast<std::int32_t>(*m_answerAt - m_clock.tickCount());
    return std::max<std::int32_t>(left, 0);
}

CInstrumentSim::Read CInstrumentSim::readOnce()
{
    std::uint8_t buffer[4096];
    ssize_t n = ::read(m_pty.master(), buffer, sizeof buffer);
    if (n > 0) {
        handle(buffer, static_cast<std::size_t>(n), m_clock.tickCount());
        return Read::More;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return Read::Empty;
    }
    // EIO: every descriptor of the slave is closed, the host let go.
    return Read::Closed;
}

bool CInstrumentSim::drain()
{
    // One drain at a time, whole: on a virtual clock several threads sleep,
    // and bytes read by one must be handled before another reads more.
    std::lock_guard lock(m_mutex);
    if (m_finished) {
        return false;
    }
    for (;;) {
        // poll() lets the terminal layer deliver what the host has just
        // written before the read looks at the queue.
        pollfd fd{m_pty.master(), POLLIN, 0};
        ::poll(&fd, 1, 0);
        Read r = readOnce();
        if (m_finished) {
            return false;  // hung up while handling
        }
        if (r == Read::Closed) {
            endSession(true);
            return false;
        }
        if (r == Read::Empty) {
            break;
        }
        sendAnswerIfDue();
    }
    sendAnswerIfDue();
    return !m_finished;
}

void CInstrumentSim::handle(const std::uint8_t* bytes, std::size_t n, std::uint32_t atMs)
{
    if (!m_hostSeen) {
        m_hostSeen = true;
        m_pty.releaseSlave();
    }
    noteLineSettings();
    for (std::size_t i = 0; i < n; ++i) {
        bool wasWoken = m_checker.woken();
        m_checker.receive(bytes[i], atMs);
        if (!wasWoken && m_checker.woken() && !m_options.silent) {
            m_answerAt = atMs + m_options.answerDelayMs;
        }
        if (m_options.hangupAfterPages && m_checker.connected() &&
            m_checker.pageCount() == *m_options.hangupAfterPages) {
            // The adapter goes before the host can send another byte.
            m_checker.lineClosed(atMs, false);
            m_pty.closeMaster();
            m_finished = true;
            return;
        }
    }
}

void CInstrumentSim::noteLineSettings()
{
    unsigned speed = m_pty.speed();
    std::string problem = m_pty.settingsProblem();
    auto& speeds = m_checker.report().lineSpeeds;
    if (std::find(speeds.begin(), speeds.end(), speed) == speeds.end()) {
        speeds.push_back(speed);
    }
    std::size_t at = m_checker.bytesReceived() + 1;
    if (speed != m_lastSpeed && speed != 19200) {
        m_checker.addViolation("byte " + std::to_string(at) + " arrived at " +
                               std::to_string(speed) + " bit/s, 19200 expected");
    }
    if (problem != m_lastProblem && !problem.empty()) {
        m_checker.addViolation("byte " + std::to_string(at) +
                               " arrived with line settings: " + problem);
    }
    m_lastSpeed = speed;
    m_lastProblem = problem;
}

void CInstrumentSim::sendAnswerIfDue()
{
    if (!m_answerAt || m_answered || m_finished) {
        return;
    }
    if (static_cast<std::int32_t>(m_clock.tickCount() - *m_answerAt) < 0) {
        return;
    }
    m_answered = true;
    std::vector<std::uint8_t> bytes = noiseBytes(m_options.noise);
    bytes.push_back(m_options.answer);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_pty.master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            m_bytesSent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd{m_pty.master(), POLLOUT, 0};
            ::poll(&fd, 1, 100);
        } else {
            m_checker.addViolation("the answer could not be sent: the host has closed the line");
            break;
        }
    }
}

void CInstrumentSim::endSession(bool hostClosed)
{
    if (m_finished) {
        return;
    }
    m_checker.lineClosed(m_clock.tickCount(), hostClosed);
    m_pty.closeMaster();
    m_finished = true;
}

void CInstrumentSim::close()
{
    std::lock_guard lock(m_mutex);
    endSession(false);
}

}  // namespace sim
