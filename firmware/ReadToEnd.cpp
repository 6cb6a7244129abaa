#include "firmware/ReadToEnd.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "firmware/CTextError.h"

namespace firmware {

namespace {

// The length must fit the reader's 32-bit count.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::int32_t>::max();
constexpr const char* kTooLarge = "file is 2 GiB or larger";

}  // namespace

void throwFileError(int err)
{
    throw CFileOpenError(std::strerror(err));
}

void refuseUnlessRegular(FileKind kind)
{
    switch (kind) {
        case FileKind::Regular:
            return;
        case FileKind::Directory:
            throwFileError(EISDIR);
        case FileKind::Fifo:
            throw CFileOpenError("Is a FIFO, not a regular file");
        case FileKind::Device:
            throw CFileOpenError("Is a device, not a regular file");
        case FileKind::Socket:
            throw CFileOpenError("Is a socket, not a regular file");
        case FileKind::Other:
            break;
    }
    throw CFileOpenError("Is not a regular file");
}

std::unique_ptr<CLineList> readToEnd(std::uint64_t size, const ReadSome& readSome)
{
    if (size > kMaxLength) {
        throw CFileOpenError(kTooLarge);
    }
    const auto capacity = static_cast<std::size_t>(size);
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity + 1);
    std::size_t got = 0;
    while (got < capacity) {
        const std::int64_t n = readSome(buffer.get() + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError(errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return std::make_unique<CLineList>(std::move(buffer), got);
}

}  // namespace firmware
