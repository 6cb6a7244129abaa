#include "platform/gui/CInstanceLock.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::gui {
namespace {

// A directory we may put the lock in: really a directory (not a link), ours,
// and writable by nobody else.
bool isPrivateDirectory(const std::string& dir)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string runtimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && isPrivateDirectory(xdg)) {
        return xdg;
    }
    // No runtime directory: a directory of our own in the temporary
    // directory, made with mode 0700; one that someone else made is refused.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    std::string dir = base + "/tarnel-" + std::to_string(::geteuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return isPrivateDirectory(dir) ? dir : std::string{};
}

}  // namespace

std::string CInstanceLock::lockPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    std::string dir = runtimeDirectory();
    return dir.empty() ? std::string{} : dir + "/" + name + ".lock";
}

std::unique_ptr<CInstanceLock> CInstanceLock::create(const std::string& name, Result& result)
{
    result = Result::Failed;
    std::string path = lockPath(name);
    if (path.empty()) {
        return nullptr;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        result = Result::Acquired;
    } else if (errno == EWOULDBLOCK) {
        result = Result::AlreadyHeld;
    } else {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CInstanceLock>(
        new CInstanceLock(fd, std::move(path), result == Result::Acquired));
}

CInstanceLock::CInstanceLock(int fd, std::string path, bool owned)
    : m_fd(fd), m_path(std::move(path)), m_owned(owned)
{
}

CInstanceLock::~CInstanceLock()
{
    ::close(m_fd);  // releases the lock
}

}  // namespace platform::gui
