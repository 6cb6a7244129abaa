#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

// A pseudo-terminal pair: the code under test opens slavePath() as its
// serial port; the test plays the far end on the master.
class CPtyPair {
public:
    CPtyPair()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        char name[128];
        if (::ptsname_r(m_master, name, sizeof name) != 0) {
            throw std::runtime_error("ptsname_r failed");
        }
        m_slavePath = name;
    }
    ~CPtyPair() { closeMaster(); }
    CPtyPair(const CPtyPair&) = delete;
    CPtyPair& operator=(const CPtyPair&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int master() const { return m_master; }

    void send(const std::vector<std::uint8_t>& bytes)
    {
        if (::write(m_master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("master write failed");
        }
    }

    // Reads until `count` bytes came or `timeoutMs` of real time passed.
    std::vector<std::uint8_t> receive(std::size_t count, int timeoutMs = 2000)
    {
        std::vector<std::uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count && m_master >= 0) {
            std::uint8_t buffer[512];
            const ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                break;
            }
            pollfd p{m_master, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        return got;
    }

    // Whatever arrives within `quietMs` (for checking that nothing more came).
    std::vector<std::uint8_t> drain(int quietMs = 30) { return receive(1 << 20, quietMs); }

    // The far end goes away, as an unplugged adapter does.
    void closeMaster()
    {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    std::string m_slavePath;
};

}  // namespace testsupport
