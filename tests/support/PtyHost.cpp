#include "tests/support/PtyHost.h"

#include <stdexcept>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

CPtyHost::CPtyHost(const std::string& path, unsigned speed)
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

CPtyHost::~CPtyHost()
{
    close();
}

void CPtyHost::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace testsupport
