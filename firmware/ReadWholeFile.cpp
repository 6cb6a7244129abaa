#include "firmware/ReadWholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "firmware/CTextError.h"

namespace firmware {

namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();

class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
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

}  // namespace

std::unique_ptr<CLineList> readWholeFile(const std::string& path)
{
    CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw CFileOpenError(errnoText(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw CFileOpenError(errnoText(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throw CFileOpenError(errnoText(EISDIR));
    }
    std::size_t capacity = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 65536;
    if (capacity > kMaxLength) {
        throw CFileOpenError("file is larger than 2 GiB");
    }
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (S_ISREG(st.st_mode)) {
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
        const ssize_t got = ::read(fd.get(), buffer.get() + size, capacity - size);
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
