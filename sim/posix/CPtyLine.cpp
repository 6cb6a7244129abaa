#include "sim/posix/CPtyLine.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "sim/CInstrumentSim.h"

namespace sim {

CPtyLine::CPtyLine() : m_watched(m_pty.master())
{
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "simulator: pipe");
    }
}

CPtyLine::~CPtyLine()
{
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

ISimLine::Read CPtyLine::read(std::uint8_t* bytes, std::size_t capacity, std::size_t& count)
{
    count = 0;
    // poll() lets the terminal layer deliver what the host has just written
    // before the read looks at the queue.
    pollfd fd{m_pty.master(), POLLIN, 0};
    ::poll(&fd, 1, 0);
    const ssize_t n = ::read(m_pty.master(), bytes, capacity);
    if (n > 0) {
        count = static_cast<std::size_t>(n);
        return Read::More;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return Read::Empty;
    }
    // EIO: every descriptor of the slave is closed, the host let go.
    return Read::Closed;
}

std::size_t CPtyLine::send(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_pty.master(), bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd fd{m_pty.master(), POLLOUT, 0};
            ::poll(&fd, 1, 100);
        } else {
            break;
        }
    }
    return done;
}

ISimLine::Wait CPtyLine::waitForHost(int timeoutMs)
{
    pollfd fds[2] = {{m_watched.load(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        return Wait::Woken;  // nothing more to wait for on this line
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        return Wait::Woken;
    }
    return ready > 0 ? Wait::Input : Wait::TimedOut;
}

void CPtyLine::hangUp()
{
    m_watched.store(-1);
    m_pty.closeMaster();
}

void CPtyLine::wake()
{
    char c = 1;
    [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
}

// The simulator on a pseudo-terminal of its own: the host opens slavePath().
CInstrumentSim::CInstrumentSim(platform::CClock& clock, SimOptions options)
    : CInstrumentSim(clock, options, std::make_unique<CPtyLine>())
{
}

}  // namespace sim
