#include "tests/sim/PtyHost.h"

#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

PtyHost::PtyHost(const std::string& path, unsigned speed)
{
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    termios tio{};
    tcgetattr(m_fd, &tio);
    cfmakeraw(&tio);
    speed_t code = speed == 9600 ? B9600 : B19200;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    tcsetattr(m_fd, TCSANOW, &tio);
}

PtyHost::~PtyHost()
{
    close();
}

void PtyHost::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool PtyHost::write(std::uint8_t byte)
{
    return write(std::vector<std::uint8_t>{byte});
}

bool PtyHost::write(const std::vector<std::uint8_t>& bytes)
{
    return ::write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::vector<std::uint8_t> PtyHost::readAvailable()
{
    std::vector<std::uint8_t> bytes;
    for (;;) {
        // poll() has the terminal layer deliver what the master just wrote.
        pollfd fd{m_fd, POLLIN, 0};
        ::poll(&fd, 1, 0);
        std::uint8_t buffer[256];
        ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

}  // namespace simtest
