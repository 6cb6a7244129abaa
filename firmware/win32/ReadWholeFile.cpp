#include "firmware/ReadWholeFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "firmware/ReadToEnd.h"
#include "platform/Utf8Path.h"

namespace firmware {

// The Windows C runtime's form of ReadWholeFile.cpp: the path is UTF-8 and
// opened by its UTF-16 name, in binary mode (no CR-LF translation, no end at
// Ctrl-Z) and not inherited by child processes.
namespace {

// _read takes an unsigned int count.
constexpr std::size_t kMaxRead = 1u << 30;

// A pipe, a console or a device (NUL, COM1) is no regular file.
FileKind kindOf(unsigned short mode)
{
    switch (mode & _S_IFMT) {
        case _S_IFREG:
            return FileKind::Regular;
        case _S_IFDIR:
            return FileKind::Directory;
        case _S_IFIFO:
            return FileKind::Fifo;
        case _S_IFCHR:
            return FileKind::Device;
        default:
            return FileKind::Other;
    }
}

}  // namespace

std::unique_ptr<CLineList> readWholeFile(const std::string& path)
{
    const std::filesystem::path name = platform::pathFromUtf8(path);
    CFileDescriptor fd(::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT), ::_close);
    if (fd.get() < 0) {
        const int err = errno;
        // The runtime refuses a folder with EACCES; say what it is.
        std::error_code ec;
        throwFileError(err == EACCES && std::filesystem::is_directory(name, ec) ? EISDIR : err);
    }
    struct _stat64 st {};
    if (::_fstat64(fd.get(), &st) != 0) {
        throwFileError(errno);
    }
    refuseUnlessRegular(kindOf(st.st_mode));
    return readToEnd(
        static_cast<std::uint64_t>(st.st_size), [&](char* to, std::size_t count) -> std::int64_t {
            return ::_read(fd.get(), to, static_cast<unsigned>(std::min(count, kMaxRead)));
        });
}

}  // namespace firmware
