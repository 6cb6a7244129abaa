#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "cli/UploadLog.h"

namespace cli {

CUploadLog::CUploadLog(const std::string& path, LoggedFirmware firmware)
    : m_path(path), m_host(hostName()), m_firmware(std::move(firmware))
{
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        throw std::runtime_error("cannot open the log " + path + ": " + std::strerror(errno));
    }
}

CUploadLog::~CUploadLog()
{
    ::close(m_fd);
}

bool CUploadLog::append(const std::string& line)
{
    // A write to a regular file is not cut short by a signal; a partial one
    // (disk full) is not completed, as a second write could land after
    // another process's record.
    ssize_t n;
    do {
        n = ::write(m_fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(line.size());
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace cli
