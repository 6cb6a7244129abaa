#include "tests/support/PtyPair.h"

#include <algorithm>
#include <stdexcept>

#include <poll.h>
#include <unistd.h>

namespace testsupport {

bool writeBytes(int fd, const Bytes& bytes)
{
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

Bytes readBytes(int fd, std::size_t count, std::chrono::milliseconds limit)
{
    Bytes got;
    if (fd < 0) {
        return got;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        std::uint8_t buffer[512];
        ssize_t n = 0;
        while (got.size() < count &&
               (n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()))) > 0) {
            got.insert(got.end(), buffer, buffer + n);
        }
        if (got.size() >= count || std::chrono::steady_clock::now() >= deadline) {
            return got;
        }
    }
}

void CPtyPair::send(const Bytes& bytes)
{
    if (!writeBytes(master(), bytes)) {
        throw std::runtime_error("master write failed");
    }
}

Bytes CPtyPair::receive(std::size_t count, int timeoutMs)
{
    return readBytes(master(), count, std::chrono::milliseconds(timeoutMs));
}

}  // namespace testsupport
