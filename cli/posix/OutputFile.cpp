#include "cli/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/Interrupts.h"

namespace cli {

namespace {

constexpr int kNameTries = 100;

std::string reason(const std::string& path, const char* what, int error)
{
    return path + ": " + what + " (" + std::strerror(error) + ")";
}

std::string folderOf(const std::string& path)
{
    const std::filesystem::path target(path);
    return target.has_parent_path() ? target.parent_path().string() : std::string(".");
}

// A name of its own next to path, made of it, the process and a count.
std::string temporaryName(const std::string& path)
{
    static std::atomic<unsigned> serial{0};
    const std::filesystem::path target(path);
    return (std::filesystem::path(folderOf(path)) /
            ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
             std::to_string(serial++)))
        .string();
}

// The path of an open file, as the system names it; empty without /proc.
std::string pathOfDescriptor(int fd)
{
    char buffer[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), buffer, sizeof buffer);
    return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
               ? std::string(buffer, static_cast<std::size_t>(n))
               : std::string();
}

// Where a write to path lands: through a symbolic link, the file it leads
// to (made when there is none), as an editor writes through one; the link
// stays. The system follows the link, so one it would not follow (another
// user's in a shared folder such as /tmp) is refused, not written through.
// Without /proc the link itself is replaced.
struct Target {
    std::string path;
    bool made = false;  // made here (empty), to be removed on a failure
};
Target targetOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return {path};
    }
    Target target;
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        target.made = fd >= 0;
    }
    if (fd < 0) {
        throw COutputError(reason(path, "cannot write where the link leads", errno));
    }
    target.path = pathOfDescriptor(fd);
    ::close(fd);
    if (target.path.empty()) {
        return {path};
    }
    return target;
}

// A new file of its own next to path, named after it; its descriptor.
int createTemporary(const std::string& path, const std::string& target, std::string& name)
{
    for (int i = 0; i < kNameTries; ++i) {
        name = temporaryName(target);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            throw COutputError(reason(path, "cannot write in its folder", errno));
        }
    }
    throw COutputError(reason(path, "cannot write in its folder", EEXIST));
}

// A file in path's folder that has no name until it is linked in: a kill
// while it is written leaves nothing behind. -1 where the file system or the
// kernel has no such files.
int openUnnamed(const std::string& path, const std::string& target)
{
#ifdef O_TMPFILE
    const int fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        return fd;
    }
    // EOPNOTSUPP: a file system without them; EISDIR, EINVAL: an older kernel.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw COutputError(reason(path, "cannot write in its folder", errno));
    }
#endif
    (void)path;
    (void)target;
    return -1;
}

// Gives the unnamed file of fd the name `name` where nothing has it: by its
// /proc entry, else by the descriptor itself (which needs a privilege).
// 0 or the errno; ENOENT when neither way is open here.
int linkUnnamed(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
#ifdef AT_EMPTY_PATH
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return errno;
#else
    return ENOENT;
#endif
}

// A file that replaces another keeps its owner where the user may give it
// (a privileged one may; anyone may keep a group of theirs) and then its
// permissions, as one written over would.
void keepOwnerAndMode(int fd, const struct stat* old, const std::string& path)
{
    if (!old) {
        return;
    }
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

void writeAll(int fd, std::string_view content, const std::string& path)
{
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw COutputError(reason(path, "cannot write", n < 0 ? errno : EIO));
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

void closeWritten(int& fd, const std::string& path)
{
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

// The temporary file becomes target. Without replace a hard link makes it
// appear only where nothing is; where the file system has no hard links,
// a look first, then the rename.
void publish(const std::string& temporary, const std::string& target, bool replace,
             const std::string& path)
{
    if (!replace) {
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return;
        }
        if (errno == EEXIST) {
            throw COutputError(existsText(path));
        }
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            throw COutputError(existsText(path));
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

// By way of a named temporary file, flushed and renamed into place.
void writeNamed(const std::string& path, const std::string& target, std::string_view content,
                bool replace, const struct stat* old)
{
    std::string temporary;
    int fd = createTemporary(path, target, temporary);
    try {
        keepOwnerAndMode(fd, old, path);
        writeAll(fd, content, path);
        closeWritten(fd, path);
        publish(temporary, target, replace, path);
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        throw;
    }
}

// By way of an unnamed file, linked in once it is whole: as target where
// nothing is, else under a temporary name renamed over the file it
// replaces. False, with nothing made, where no unnamed file can be made or
// linked in here.
bool writeUnnamed(const std::string& path, const std::string& target, std::string_view content,
                  bool replace, const struct stat* old)
{
    int fd = openUnnamed(path, target);
    if (fd < 0) {
        return false;
    }
    std::string linked;  // the name given to it, removed again on a failure
    try {
        keepOwnerAndMode(fd, old, path);
        writeAll(fd, content, path);
        for (int i = 0; i < kNameTries && linked.empty(); ++i) {
            const std::string name = replace ? temporaryName(target) : target;
            const int error = linkUnnamed(fd, name);
            if (error == 0) {
                linked = name;
            } else if (error == EEXIST && !replace) {
                throw COutputError(existsText(path));
            } else if (error == ENOENT || error == EPERM) {
                ::close(fd);
                return false;
            } else if (error != EEXIST) {
                throw COutputError(reason(path, "cannot write", error));
            }
        }
        if (linked.empty()) {
            throw COutputError(reason(path, "cannot write in its folder", EEXIST));
        }
        closeWritten(fd, path);
        if (replace && ::rename(linked.c_str(), target.c_str()) != 0) {
            throw COutputError(reason(path, "cannot write", errno));
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (!linked.empty()) {
            ::unlink(linked.c_str());
        }
        throw;
    }
    return true;
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view content, bool replace)
{
    const CHeldInterrupts held;
    const Target target = replace ? targetOf(path) : Target{path};
    struct stat old {};
    const bool replaces = replace && ::stat(target.path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    try {
        if (!writeUnnamed(path, target.path, content, replace, replaces ? &old : nullptr)) {
            writeNamed(path, target.path, content, replace, replaces ? &old : nullptr);
        }
    } catch (...) {
        if (target.made) {
            ::unlink(target.path.c_str());
        }
        throw;
    }
}

}  // namespace cli
