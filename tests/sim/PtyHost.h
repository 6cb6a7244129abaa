#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host end of a simulator session in tests: the slave opened as a
// serial port would be (raw, a given bit rate).
namespace simtest {

class PtyHost {
public:
    PtyHost(const std::string& path, unsigned speed = 19200);
    ~PtyHost();
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    // false when the line is gone (the simulator hung up)
    bool write(std::uint8_t byte);
    bool write(const std::vector<std::uint8_t>& bytes);
    // Everything the simulator has sent so far.
    std::vector<std::uint8_t> readAvailable();
    void close();

private:
    int m_fd = -1;
};

}  // namespace simtest
