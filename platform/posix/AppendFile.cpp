#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The file for one record; -1 with errno set when it cannot be opened.
// Read access, where there is any, shows how the file ends. A FIFO without
// a reader is an error, not a wait.
int openForRecord(const std::string& path)
{
    constexpr int kFlags = O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | kFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EISDIR || errno == EROFS)) {
        fd = ::open(path.c_str(), O_WRONLY | kFlags, 0644);
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

// Closes the descriptor when it goes out of scope; the lock goes with it.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

CAppendFile::CAppendFile(std::string path) : m_path(std::move(path))
{
    const int fd = openForRecord(m_path);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + m_path + ": " + std::strerror(errno));
    }
    ::close(fd);
}

std::string CAppendFile::append(std::string_view record) const
{
    const int fd = openForRecord(m_path);
    if (fd < 0) {
        return systemError("cannot open it");
    }
    const Descriptor open{fd};
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // Under the lock the end of a regular file stays where it is found
    // until the record is in.
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool undoable = locked == 0 && regular;
    std::string data;
    if (regular && status.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n') {
            data = '\n';  // after a part of a record that could not be cut off
        }
    }
    data += record;

    std::size_t written = 0;
    std::string failure;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failure = n < 0 ? systemError("write") : "write: nothing written";
            break;
        }
        written += static_cast<std::size_t>(n);
        // Without the lock a second write could land after another's record.
        if (!undoable && written < data.size()) {
            failure = "write: " + std::to_string(written) + " of " + std::to_string(data.size()) +
                      " bytes written";
            break;
        }
    }
    if (failure.empty()) {
        return {};
    }
    if (written > 0 && undoable && ::ftruncate(fd, status.st_size) != 0) {
        failure += "; " + systemError("the part written could not be cut off");
    }
    return failure;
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
