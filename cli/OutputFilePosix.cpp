#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/Interrupts.h"
#include "cli/OutputFile.h"

namespace cli {

namespace {

constexpr int kNameTries = 100;

std::string reason(const std::string& path, const char* what, int error)
{
    return path + ": " + what + " (" + std::strerror(error) + ")";
}

// A new file of its own next to path, named after it; its descriptor.
int createTemporary(const std::string& path, std::string& name)
{
    const std::filesystem::path target(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    static std::atomic<unsigned> serial{0};
    for (int i = 0; i < kNameTries; ++i) {
        name = (folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                          "-" + std::to_string(serial++)))
                   .string();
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

// The temporary file becomes path. Without replace a hard link makes it
// appear only where nothing is; where the file system has no hard links,
// a look first, then the rename.
void publish(const std::string& temporary, const std::string& path, bool replace)
{
    if (!replace) {
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return;
        }
        if (errno == EEXIST) {
            throw COutputError(existsText(path));
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            throw COutputError(existsText(path));
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view content, bool replace)
{
    const CHeldInterrupts held;
    std::string temporary;
    int fd = createTemporary(path, temporary);
    try {
        // A file replaced keeps its permissions, as one written over would.
        struct stat old {};
        if (replace && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
            ::fchmod(fd, old.st_mode & 07777) != 0) {
            throw COutputError(reason(path, "cannot write", errno));
        }
        writeAll(fd, content, path);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            throw COutputError(reason(path, "cannot write", errno));
        }
        publish(temporary, path, replace);
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace cli
