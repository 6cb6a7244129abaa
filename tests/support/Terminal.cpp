#include "tests/support/Terminal.h"

#include <cerrno>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/support/WaitUntil.h"

namespace testsupport {

CTerminal::CTerminal(unsigned short columns)
{
    setColumns(columns);
    m_reader = std::thread([this] { collect(); });
}

void CTerminal::setColumns(unsigned short columns)
{
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = columns;
    ::ioctl(m_pty.master(), TIOCSWINSZ, &size);
}

bool CTerminal::waitFor(const std::string& text, std::chrono::milliseconds limit)
{
    return waitUntil([&] { return output().find(text) != std::string::npos; }, limit,
                     std::chrono::milliseconds(10));
}

std::string CTerminal::output()
{
    std::lock_guard lock(m_mutex);
    return m_output;
}

void CTerminal::stop()
{
    m_stop = true;
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void CTerminal::collect()
{
    // Until the end is asked for: before the child opens the slave and
    // after it closed it the master reads EIO.
    for (bool last = false; !last;) {
        last = m_stop.load();
        pollfd p{m_pty.master(), POLLIN, 0};
        ::poll(&p, 1, 20);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(m_pty.master(), buffer, sizeof buffer)) > 0) {
            std::lock_guard lock(m_mutex);
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        if (n < 0 && errno == EIO) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

}  // namespace testsupport
