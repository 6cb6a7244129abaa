#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

CAppendFile::CAppendFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    m_handle = fd;
}

CAppendFile::~CAppendFile()
{
    ::close(static_cast<int>(m_handle));
}

bool CAppendFile::append(std::string_view record)
{
    // A write to a regular file is not cut short by a signal.
    ssize_t n;
    do {
        n = ::write(static_cast<int>(m_handle), record.data(), record.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(record.size());
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace platform
