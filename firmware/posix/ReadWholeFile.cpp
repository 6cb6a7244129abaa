#include "firmware/ReadWholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "firmware/ReadToEnd.h"

namespace firmware {

namespace {

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Directory;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    return FileKind::Other;
}

}  // namespace

// Opened without blocking (a FIFO without a writer would wait in open) and
// without taking a terminal as the controlling one; the kind is checked on
// the descriptor opened, so what is read is what was checked.
std::unique_ptr<CLineList> readWholeFile(const std::string& path)
{
    CFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), ::close);
    if (fd.get() < 0) {
        const int err = errno;
        // A socket cannot be opened at all; say what it is.
        struct stat named {};
        if (err == ENXIO && ::stat(path.c_str(), &named) == 0) {
            refuseUnlessRegular(kindOf(named.st_mode));
        }
        throwFileError(err);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throwFileError(errno);
    }
    refuseUnlessRegular(kindOf(st.st_mode));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throwFileError(errno);
    }
    return readToEnd(
        static_cast<std::uint64_t>(st.st_size),
        [&](char* to, std::size_t count) -> std::int64_t { return ::read(fd.get(), to, count); });
}

}  // namespace firmware
