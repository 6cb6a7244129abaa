#include "cli/station/FolderLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/upload/Sha256.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// A holder that ended removes the file under a newcomer that opened it just
// before: the newcomer then locks a file no longer named and tries again.
constexpr int kAttempts = 16;

std::string lockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (const char* folder : {"/run/lock", runtime}) {
        if (folder && folder[0] == '/' && ::access(folder, W_OK | X_OK) == 0) {
            return folder;
        }
    }
    return "/tmp";
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process that holds an flock on the file, as /proc/locks lists it
// ("1: FLOCK  ADVISORY  WRITE 4711 fe:00:10780673 0 EOF"); 0 when unknown.
int flockHolder(const struct stat& file)
{
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, type, mode, access, where;
        long pid = 0;
        if (!(fields >> number >> type >> mode >> access >> pid >> where) || type != "FLOCK") {
            continue;  // another kind of lock, or one waiting ("->")
        }
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 &&
            major == ::major(file.st_dev) && minor == ::minor(file.st_dev) &&
            inode == static_cast<unsigned long long>(file.st_ino) && pid > 0) {
            return static_cast<int>(pid);
        }
    }
    return 0;
}

// "process 4711, tarnel-cli"; the name where the system tells it.
std::string processText(int pid)
{
    if (pid <= 0) {
        return "its process is not known here";
    }
    std::string text = "process " + std::to_string(pid);
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    if (std::string name; std::getline(comm, name) && !name.empty()) {
        text += ", " + name;
    }
    return text;
}

std::runtime_error lockError(const std::string& lockFile, const std::string& what)
{
    return std::runtime_error("cannot lock " + lockFile + ": " + what);
}

// The lock file opened for reading alone, made if it is not there: an
// flock needs no more, and so a file another user made serves every user.
// Never through a link, never blocking on a FIFO put in its place.
int openLockFile(const std::string& path)
{
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), kFlags);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        // Made with O_EXCL: an O_CREAT open of a file another user made in
        // a sticky folder is refused where fs.protected_regular is set.
        const int made = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
        if (made >= 0 || errno != EEXIST) {
            return made;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string realFolderPath(const std::string& folder)
{
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (!ec && !real.empty()) {
        return real.string();
    }
    const fs::path absolute = fs::absolute(folder, ec);
    return (ec ? fs::path(folder) : absolute).lexically_normal().string();
}

CFolderLock::CFolderLock(const std::string& folder)
{
    const std::string real = realFolderPath(folder);
    m_lockFile = lockFolder() + "/tarnel-station-" + sha256Hex(real).substr(0, 32) + ".lock";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = openLockFile(m_lockFile);
        if (fd < 0) {
            throw lockError(m_lockFile, std::strerror(errno));
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            throw lockError(m_lockFile, "it is not a regular file");
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const int holder = error == EWOULDBLOCK ? flockHolder(held) : 0;
            ::close(fd);
            if (error != EWOULDBLOCK) {
                throw lockError(m_lockFile, std::strerror(error));
            }
            throw CFolderLockHeld(real + " is watched by another station (" + processText(holder) +
                                      "); stop it first, or watch another folder",
                                  holder);
        }
        struct stat named {};
        if (::stat(m_lockFile.c_str(), &named) == 0 && sameFile(named, held)) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    throw lockError(m_lockFile, "it was replaced at every attempt");
}

CFolderLock::~CFolderLock()
{
    // Removed while held, so that no newcomer keeps a file no longer named
    // (see above); one another user made stays for the next.
    ::unlink(m_lockFile.c_str());
    ::close(m_fd);
}

}  // namespace cli
