#include "platform/wx/CInstanceLock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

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

// flock without waiting; 0 or -1 with errno as flock leaves it.
int tryLock(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Turns this handle's lock (exclusive or none) into the shared one that
// marks a running instance. An exclusive lock stands in the way only for a
// moment, while another instance starts and looks (or for good, held by an
// older build that locked exclusively): wait a little for it, never hang
// the start on it.
bool holdShared(int fd)
{
    constexpr int kTries = 50;
    constexpr auto kPause = std::chrono::milliseconds(10);
    for (int i = 0; i < kTries; ++i) {
        if (tryLock(fd, LOCK_SH) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK) {
            return false;
        }
        std::this_thread::sleep_for(kPause);
    }
    return false;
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
    // Every running instance holds a shared lock: an exclusive one can be
    // had only while none runs.
    if (tryLock(fd, LOCK_EX) == 0) {
        result = Result::Acquired;
    } else if (errno == EWOULDBLOCK) {
        result = Result::AlreadyHeld;
    } else {
        ::close(fd);
        return nullptr;
    }
    const bool held = holdShared(fd);
    return std::unique_ptr<CInstanceLock>(
        new CInstanceLock(fd, std::move(path), result == Result::Acquired, held));
}

CInstanceLock::CInstanceLock(int fd, std::string path, bool owned, bool held)
    : m_fd(fd), m_path(std::move(path)), m_owned(owned), m_held(held)
{
}

CInstanceLock::~CInstanceLock()
{
    ::close(m_fd);  // releases the lock
}

}  // namespace platform::gui
