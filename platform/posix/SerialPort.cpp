#include "platform/posix/SerialPort.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PortErrors.h"

namespace platform {
namespace {

struct BaudEntry {
    std::uint32_t rate;
    speed_t code;
};

constexpr BaudEntry kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speedCode(std::uint32_t rate, speed_t& code)
{
    for (const BaudEntry& e : kBaudRates) {
        if (e.rate == rate) {
            code = e.code;
            return true;
        }
    }
    return false;
}

std::uint32_t rateOf(speed_t code)
{
    for (const BaudEntry& e : kBaudRates) {
        if (e.code == code) {
            return e.rate;
        }
    }
    return 0;
}

std::string errnoText(int err)
{
    return std::strerror(err);
}

std::string busyText(const std::string& path)
{
    const std::string holder = deviceHolder(path);
    return path + " is busy: another program holds it" +
           (holder.empty() ? "" : " (" + holder + ")");
}

bool isLineGone(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

std::string groupOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    // getgrgid_r: ports of several uploads may fail at once, on their threads.
    group entry{};
    group* g = nullptr;
    char buffer[4096];
    if (::getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &g) == 0 && g != nullptr) {
        return g->gr_name;
    }
    return std::to_string(st.st_gid);
}

}  // namespace

std::string deviceHolder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    if (ec) {
        return {};
    }
    for (const fs::directory_entry& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code fdEc;
        for (const fs::directory_entry& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            if (fs::read_symlink(fd.path(), linkEc) == target) {
                std::string comm;
                std::ifstream(proc.path() / "comm") >> comm;
                const bool self = pid == std::to_string(::getpid());
                return "process " + pid + " (" + comm + (self ? ", this program" : "") + ")";
            }
        }
    }
    return {};
}

std::unique_ptr<ISerialPort> makeSystemSerialPort()
{
    return std::make_unique<CSerialPort>();
}

CSerialPort::~CSerialPort()
{
    close();
    if (const int wake = m_wakeFd.exchange(-1); wake >= 0) {
        ::close(wake);
    }
}

void CSerialPort::setError(const std::string& text)
{
    m_error.set(text);
}

std::string CSerialPort::lastError() const
{
    return m_error.get();
}

bool CSerialPort::fail(const std::string& step, int err)
{
    setError(stepFailedText(m_path, step, errnoText(err)));
    return false;
}

bool CSerialPort::open(const std::string& path)
{
    if (isOpen() && !close()) {
        return false;  // the descriptor before could not be let go
    }
    m_path = path;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM) {
            const std::string group = groupOf(path);
            std::string text = path + ": permission denied (open: " + errnoText(err) + ").";
            if (!group.empty()) {
                text += " The device belongs to group '" + group +
                        "'; join it with `sudo usermod -aG " + group +
                        " $USER`, then log in again.";
            }
            setError(text);
        } else if (err == EBUSY) {
            setError(busyText(path) + " (open: " + errnoText(err) + ")");
        } else if (err == ENOENT) {
            setError(path + ": no such device (open: " + errnoText(err) + ")");
        } else {
            fail("open", err);
        }
        return false;
    }
    // A privileged open gets past another opener's TIOCEXCL, so look first;
    // such a port is left as it is: no settings, no DTR, no flush, no byte.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::close(fd);
        setError(busyText(path) + " in exclusive mode");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            setError(busyText(path));
            return false;
        }
        return fail("lock", err);
    }
    if (::tcgetattr(fd, &m_saved) != 0) {
        const int err = errno;
        ::close(fd);
        setError(path + " is not a serial device (tcgetattr: " + errnoText(err) + ")");
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("TIOCEXCL", err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("fstat", err);
    }
    m_device = st.st_rdev;
    m_inode = st.st_ino;
    m_haveSaved = true;
    m_ownExclusive = true;
    m_fd.store(fd);
    snapshotCounters();
    setError({});
    return true;
}

bool CSerialPort::close()
{
    const int fd = m_fd.load();
    if (fd < 0) {
        return true;
    }
    // A descriptor closed behind this port's back, whose number another file
    // may have taken since, is not ours to touch: the port is closed already.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_rdev != m_device || st.st_ino != m_inode) {
        forget();
        return true;
    }
    if (m_haveSaved) {
        ::tcsetattr(fd, TCSANOW, &m_saved);  // best effort: the line may be gone
        m_haveSaved = false;
    }
    if (m_ownExclusive) {
        ::ioctl(fd, TIOCNXCL);  // only the exclusive mode this port set
        m_ownExclusive = false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        // Handle and path stay, so the caller still names the port and may
        // close again (which first looks whether the number is still ours).
        return fail("close", errno);
    }
    forget();
    return true;
}

void CSerialPort::forget()
{
    m_fd.store(-1);
    m_path.clear();
    m_baudRate = 0;
    m_haveSaved = false;
    m_ownExclusive = false;
}

bool CSerialPort::raiseDtr()
{
    int bits = TIOCM_DTR;
    if (::ioctl(m_fd.load(), TIOCMBIS, &bits) == 0) {
        return true;
    }
    const int err = errno;
    return err == EINVAL || err == ENOTTY ? true : fail("raise DTR", err);
}

bool CSerialPort::setLine(const LineSettings& s)
{
    const int fd = m_fd.load();
    speed_t speed = 0;
    if (!speedCode(s.baudRate, speed)) {
        setError(m_path + ": unsupported baud rate " + std::to_string(s.baudRate));
        return false;
    }
    tcflag_t size = 0;
    switch (s.byteSize) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            setError(m_path + ": unsupported data bits " + std::to_string(s.byteSize));
            return false;
    }
    tcflag_t parity = 0;
    switch (s.parity) {
        case 0:
            break;
        case 1:
            parity = PARENB | PARODD;
            break;
        case 2:
            parity = PARENB;
            break;
        case 3:
            parity = PARENB | PARODD | CMSPAR;
            break;
        case 4:
            parity = PARENB | CMSPAR;
            break;
        default:
            setError(m_path + ": unsupported parity code " + std::to_string(s.parity));
            return false;
    }
    if (s.stopBits != 0 && s.stopBits != 2) {
        setError(m_path + ": unsupported stop-bit code " + std::to_string(s.stopBits));
        return false;
    }
    const tcflag_t stop = s.stopBits == 2 ? CSTOPB : 0;

    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return fail("tcgetattr", errno);
    }
    t.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    if (parity != 0) {
        t.c_iflag |= INPCK;
    }
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // CRTSCTS is left as the driver had it.
    const tcflag_t format = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    t.c_cflag = (t.c_cflag & ~format) | size | parity | stop | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) {
        return fail("cfsetspeed", errno);
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        return fail("tcsetattr", errno);
    }
    termios back{};
    if (::tcgetattr(fd, &back) != 0) {
        return fail("tcgetattr after tcsetattr", errno);
    }
    const bool took = ::cfgetospeed(&back) == speed && ::cfgetispeed(&back) == speed &&
                      (back.c_cflag & format) == (t.c_cflag & format) &&
                      (back.c_lflag & (ICANON | ECHO)) == 0 &&
                      (back.c_iflag & (IXON | IXOFF)) == 0 && (back.c_oflag & OPOST) == 0;
    if (!took) {
        setError(lineRefusedText(m_path, s));
        return false;
    }
    m_baudRate = s.baudRate;
    return true;
}

bool CSerialPort::getLine(LineSettings& s)
{
    termios t{};
    if (::tcgetattr(m_fd.load(), &t) != 0) {
        s = {0, 0, 0, 0};
        return fail("tcgetattr", errno);
    }
    s.baudRate = rateOf(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.byteSize = 5;
            break;
        case CS6:
            s.byteSize = 6;
            break;
        case CS7:
            s.byteSize = 7;
            break;
        default:
            s.byteSize = 8;
            break;
    }
    if (!(t.c_cflag & PARENB)) {
        s.parity = 0;
    } else if (t.c_cflag & CMSPAR) {
        s.parity = (t.c_cflag & PARODD) ? 3 : 4;
    } else {
        s.parity = (t.c_cflag & PARODD) ? 1 : 2;
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    return true;
}

int CSerialPort::bytesWaiting()
{
    int queued = 0;
    if (::ioctl(m_fd.load(), FIONREAD, &queued) != 0) {
        fail("FIONREAD", errno);
        return -1;
    }
    return queued;
}

void CSerialPort::snapshotCounters()
{
    serial_icounter_struct c{};
    std::lock_guard lock(m_mutex);
    m_haveCounters = ::ioctl(m_fd.load(), TIOCGICOUNT, &c) == 0;
    if (m_haveCounters) {
        const std::uint32_t now[5] = {std::uint32_t(c.frame), std::uint32_t(c.parity),
                                      std::uint32_t(c.overrun), std::uint32_t(c.brk),
                                      std::uint32_t(c.buf_overrun)};
        std::memcpy(m_counters, now, sizeof now);
    }
}

std::uint32_t CSerialPort::takeLineErrors()
{
    serial_icounter_struct c{};
    std::lock_guard lock(m_mutex);
    if (!m_haveCounters || ::ioctl(m_fd.load(), TIOCGICOUNT, &c) != 0) {
        return 0;
    }
    const std::uint32_t now[5] = {std::uint32_t(c.frame), std::uint32_t(c.parity),
                                  std::uint32_t(c.overrun), std::uint32_t(c.brk),
                                  std::uint32_t(c.buf_overrun)};
    constexpr std::uint32_t flags[5] = {kFrameError, kParityError, kOverrunError, kBreak,
                                        kBufferOverrun};
    std::uint32_t errors = 0;
    for (int i = 0; i < 5; ++i) {
        if (now[i] != m_counters[i]) {
            errors |= flags[i];
        }
        m_counters[i] = now[i];
    }
    return errors;
}

bool CSerialPort::purgeInput()
{
    if (::tcflush(m_fd.load(), TCIFLUSH) != 0) {
        return fail("tcflush", errno);
    }
    snapshotCounters();
    return true;
}

// The kernel's queue is empty, but a USB adapter's chip may still hold a
// few hundred bytes. tcdrain waits for them where the driver can tell
// (ftdi_sio reads the chip's transmitter-empty bit, cp210x its queue count),
// and returns at once where it cannot (a pseudo-terminal). It has no
// time-out, though: with hardware handshake the far end can hold the chip's
// transmitter off for ever, so then the line-time floor of the layer above
// is all there is. Without handshake nothing holds the transmitter, and
// the chip empties at the line's rate.
void CSerialPort::waitForTransmitter(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0 || (t.c_cflag & CRTSCTS) != 0) {
        return;
    }
    while (::tcdrain(fd) != 0 && errno == EINTR) {
    }
}

bool CSerialPort::drainOutput(std::size_t& unsent, std::uint32_t budgetMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    const int fd = m_fd.load();
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0) {
            const int err = errno;
            if (isLineGone(err)) {
                return fail("TIOCOUTQ", err);
            }
            queued = 0;  // no count from this driver: the write is all we know
        }
        if (queued <= 0) {
            unsent = 0;
            waitForTransmitter(fd);
            return true;
        }
        unsent = static_cast<std::size_t>(queued);
        const int left = msUntil(deadline);
        if (left == 0) {
            setError(notSentText(m_path, unsent));
            return false;
        }
        ::poll(nullptr, 0, drainPauseMs(unsent, m_baudRate, left));
    }
}

std::size_t CSerialPort::write(const std::uint8_t* data, std::size_t count, std::uint32_t timeoutMs)
{
    const int fd = m_fd.load();
    if (fd < 0 || count == 0) {
        return 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int err = n < 0 ? errno : EAGAIN;
        if (err == EINTR) {
            continue;
        }
        if (err != EAGAIN && err != EWOULDBLOCK) {
            fail("write", err);
            return done;
        }
        pollfd p{fd, POLLOUT, 0};
        const int left = msUntil(deadline);
        const int r = left == 0 ? 0 : ::poll(&p, 1, left);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            setError(notTakenText(m_path, count - done));
            return done;
        }
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            setError(m_path + ": write: the line is gone (hang-up)");
            return done;
        }
    }
    std::size_t unsent = 0;
    if (!drainOutput(unsent, static_cast<std::uint32_t>(msUntil(deadline)))) {
        return sentAfterDrain(done, unsent);
    }
    return done;
}

std::size_t CSerialPort::readQueued(std::uint8_t* data, std::size_t count)
{
    const int fd = m_fd.load();
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, data + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail("read", errno);
        }
        break;
    }
    return got;
}

bool CSerialPort::clearWake()
{
    int wake = m_wakeFd.load();
    if (wake < 0) {
        wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0) {
            setError(std::string("no wake-up descriptor (eventfd: ") + errnoText(errno) + ")");
            return false;
        }
        m_wakeFd.store(wake);
        return true;
    }
    std::uint64_t drained = 0;
    while (::read(wake, &drained, sizeof drained) > 0) {
    }
    return true;
}

void CSerialPort::wakeWaiter()
{
    const int wake = m_wakeFd.load();
    if (wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }
}

CSerialPort::Wait CSerialPort::wait(int timeoutMs, bool watchPort, bool watchWake)
{
    const int wakeFd = watchWake ? m_wakeFd.load() : -1;
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int emptyReadable = 0;
    for (;;) {
        pollfd fds[2];
        nfds_t n = 0;
        int portIndex = -1;
        int wakeIndex = -1;
        if (watchPort) {
            portIndex = static_cast<int>(n);
            fds[n++] = {m_fd.load(), POLLIN, 0};
        }
        if (wakeFd >= 0) {
            wakeIndex = static_cast<int>(n);
            fds[n++] = {wakeFd, POLLIN, 0};
        }
        const int limit = timeoutMs < 0 ? -1 : msUntil(deadline);
        const int r = ::poll(fds, n, limit);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("poll", errno);
            return Wait::Gone;
        }
        if (r == 0) {
            return Wait::TimedOut;
        }
        if (wakeIndex >= 0 && (fds[wakeIndex].revents & POLLIN)) {
            return Wait::Woken;
        }
        if (portIndex >= 0) {
            const short ev = fds[portIndex].revents;
            int queued = 0;
            const bool haveBytes = ::ioctl(fds[portIndex].fd, FIONREAD, &queued) == 0 && queued > 0;
            if (haveBytes) {
                return Wait::Readable;  // bytes that came before a hang-up are still read
            }
            // Readable with nothing queued, twice running, is a line that is
            // gone too (some drivers report a vanished device so).
            if ((ev & (POLLHUP | POLLERR | POLLNVAL)) || ((ev & POLLIN) && ++emptyReadable >= 2)) {
                setError(m_path + ": the line is gone (hang-up)");
                return Wait::Gone;
            }
            if (ev & POLLIN) {
                ::poll(nullptr, 0, 1);
            }
        }
    }
}

}  // namespace platform
