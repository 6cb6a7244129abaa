#include "sim/posix/CPseudoTerminal.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

[[noreturn]] void fail(const char* step)
{
    throw std::system_error(errno, std::generic_category(),
                            std::string("pseudo-terminal: ") + step);
}

constexpr std::array<std::pair<speed_t, unsigned>, 12> kSpeeds{{
    {B1200, 1200},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
    {B921600, 921600},
    {B0, 0},
}};

}  // namespace

CPseudoTerminal::CPseudoTerminal(Slave slave)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        fail("posix_openpt");
    }
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        int saved = errno;
        ::close(m_master);
        errno = saved;
        fail("grantpt/unlockpt/ptsname");
    }
    m_slavePath = name;
    int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    if (slave == Slave::Untouched) {
        return;
    }
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) {
        int saved = errno;
        ::close(m_master);
        if (m_slave >= 0) {
            ::close(m_slave);
        }
        errno = saved;
        fail("open slave");
    }
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
}

CPseudoTerminal::~CPseudoTerminal()
{
    releaseSlave();
    closeMaster();
}

void CPseudoTerminal::releaseSlave()
{
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

void CPseudoTerminal::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

unsigned CPseudoTerminal::speed() const
{
    termios tio{};
    if (m_master < 0 || tcgetattr(m_master, &tio) != 0) {
        return 0;
    }
    speed_t s = cfgetospeed(&tio);
    for (const auto& [code, rate] : kSpeeds) {
        if (code == s) {
            return rate;
        }
    }
    return 0;
}

std::string CPseudoTerminal::settingsProblem() const
{
    termios tio{};
    if (m_master < 0 || tcgetattr(m_master, &tio) != 0) {
        return {};
    }
    std::string problem;
    auto note = [&problem](bool bad, const char* what) {
        if (bad) {
            problem += problem.empty() ? what : std::string(", ") + what;
        }
    };
    note((tio.c_cflag & CSIZE) != CS8, "not 8 data bits");
    note(tio.c_cflag & PARENB, "parity on");
    note(tio.c_cflag & CSTOPB, "two stop bits");
    note(tio.c_iflag & (IXON | IXOFF), "XON/XOFF on");
    note(tio.c_lflag & (ICANON | ECHO), "not raw");
    return problem;
}

}  // namespace sim
