#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "firmware/CTextError.h"
#include "firmware/ReadWholeFile.h"

namespace firmware {

// The Windows C runtime's form of ReadWholeFile.cpp: the path is UTF-8 and
// opened by its UTF-16 name, in binary mode (no CR-LF translation, no end at
// Ctrl-Z) and not inherited by child processes.
namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();
// _read takes an unsigned int count.
constexpr std::size_t kMaxRead = 1u << 30;

class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0) {
            ::_close(m_fd);
        }
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::string errnoText(int err)
{
    return std::strerror(err);
}

std::filesystem::path widePath(const std::string& utf8)
{
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

std::unique_ptr<CLineList> readWholeFile(const std::string& path)
{
    const std::filesystem::path name = widePath(path);
    CFd fd(::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (fd.get() < 0) {
        const int err = errno;
        // The runtime refuses a folder with EACCES; say what it is.
        std::error_code ec;
        throw CFileOpenError(
            errnoText(err == EACCES && std::filesystem::is_directory(name, ec) ? EISDIR : err));
    }
    struct _stat64 st {};
    if (::_fstat64(fd.get(), &st) != 0) {
        throw CFileOpenError(errnoText(errno));
    }
    if ((st.st_mode & _S_IFMT) == _S_IFDIR) {
        throw CFileOpenError(errnoText(EISDIR));
    }
    const bool regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    std::size_t capacity = regular ? static_cast<std::size_t>(st.st_size) : 65536;
    if (capacity > kMaxLength) {
        throw CFileOpenError("file is larger than 2 GiB");
    }
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (regular) {
                break;  // a file that grows while it is read is taken at its size
            }
            if (capacity >= kMaxLength) {
                throw CFileOpenError("file is larger than 2 GiB");
            }
            const std::size_t grown = std::min(capacity * 2, kMaxLength);
            auto bigger = std::make_unique_for_overwrite<char[]>(grown + 1);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
            capacity = grown;
        }
        const unsigned chunk = static_cast<unsigned>(std::min(capacity - size, kMaxRead));
        const int got = ::_read(fd.get(), buffer.get() + size, chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CFileOpenError(errnoText(errno));
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return std::make_unique<CLineList>(std::move(buffer), size);
}

}  // namespace firmware
