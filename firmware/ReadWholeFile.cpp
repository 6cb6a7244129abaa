#include "firmware/ReadWholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "firmware/ReadToEnd.h"

namespace firmware {

std::unique_ptr<CLineList> readWholeFile(const std::string& path)
{
    CFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC), ::close);
    if (fd.get() < 0) {
        throwFileError(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throwFileError(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throwFileError(EISDIR);
    }
    std::optional<std::uint64_t> regularSize;
    if (S_ISREG(st.st_mode)) {
        regularSize = static_cast<std::uint64_t>(st.st_size);
    }
    return readToEnd(regularSize, [&](char* to, std::size_t count) -> std::int64_t {
        return ::read(fd.get(), to, count);
    });
}

}  // namespace firmware
