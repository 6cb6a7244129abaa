#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "firmware/CLineList.h"

namespace firmware {

// What ReadWholeFile.cpp and ReadWholeFileWin32.cpp share once the file is
// open: closing the descriptor, the system's reason as CFileOpenError, and
// the read into one buffer with its 2 GiB cap.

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

// Reads bytes up to `count` into `to`: how many, 0 at the end, -1 with
// errno set on an error (EINTR is asked again).
using ReadSome = std::function<std::int64_t(char* to, std::size_t count)>;

// The file's bytes as a line list without lines. A regular file
// (`regularSize`) is read at that size, a file that grows meanwhile is
// taken at it; anything else (a pipe) grows the buffer until the end.
std::unique_ptr<CLineList> readToEnd(std::optional<std::uint64_t> regularSize,
                                     const ReadSome& readSome);

}  // namespace firmware
