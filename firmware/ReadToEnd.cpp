#include "firmware/ReadToEnd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "firmware/CTextError.h"

namespace firmware {

namespace {

constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();
constexpr const char* kTooLarge = "file is larger than 2 GiB";

}  // namespace

void throwFileError(int err)
{
    throw CFileOpenError(std::strerror(err));
}

std::unique_ptr<CLineList> readToEnd(std::optional<std::uint64_t> regularSize,
                                     const ReadSome& readSome)
{
    if (regularSize && *regularSize > kMaxLength) {
        throw CFileOpenError(kTooLarge);
    }
    std::size_t capacity = regularSize ? static_cast<std::size_t>(*regularSize) : 65536;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (regularSize) {
                break;  // a file that grows while it is read is taken at its size
            }
            if (capacity >= kMaxLength) {
                throw CFileOpenError(kTooLarge);
            }
            const std::size_t grown = std::min(capacity * 2, kMaxLength);
            auto bigger = std::make_unique_for_overwrite<char[]>(grown + 1);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
            capacity = grown;
        }
        const std::int64_t got = readSome(buffer.get() + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwFileError(errno);
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    return std::make_unique<CLineList>(std::move(buffer), size);
}

}  // namespace firmware
