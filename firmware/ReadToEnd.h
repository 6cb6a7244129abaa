#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "firmware/CLineList.h"

namespace firmware {

// What posix/ReadWholeFile.cpp and win32/ReadWholeFile.cpp share once the file is
// open: closing the descriptor, the system's reason as CFileOpenError, what
// may be read, and the read into one buffer with its 2 GiB cap.

// Closes a C runtime descriptor through the given call (close, _close).
class CFileDescriptor {
public:
    CFileDescriptor(int fd, int (*closeFd)(int)) : m_fd(fd), m_close(closeFd) {}
    ~CFileDescriptor()
    {
        if (m_fd >= 0) {
            m_close(m_fd);
        }
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
    int (*m_close)(int);
};

// CFileOpenError with the text of errno value `err`.
[[noreturn]] void throwFileError(int err);

// What a path names, as the system's stat tells it.
enum class FileKind { Regular, Directory, Fifo, Device, Socket, Other };

// Only a regular file is read: a FIFO or a device would block the reader or
// never end. CFileOpenError naming the kind for anything else.
void refuseUnlessRegular(FileKind kind);

// Reads bytes up to `count` into `to`: how many, 0 at the end, -1 with
// errno set on an error (EINTR is asked again).
using ReadSome = std::function<std::int64_t(char* to, std::size_t count)>;

// The regular file's bytes as a line list without lines, read at `size`
// (a file that grows meanwhile is taken at it, one that shrinks ends
// early). CFileOpenError when `size` is 2 GiB or more, or a read fails.
std::unique_ptr<CLineList> readToEnd(std::uint64_t size, const ReadSome& readSome);

}  // namespace firmware
