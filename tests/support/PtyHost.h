#pragma once

#include <string>

#include "tests/support/PtyPair.h"

namespace testsupport {

// The host end of a simulated instrument's pseudo-terminal in a test: the
// slave opened as a serial port would be (raw, a given bit rate), without
// the port code of the program, so a test of the simulator stands alone.
class CPtyHost {
public:
    explicit CPtyHost(const std::string& path, unsigned speed = 19200);
    ~CPtyHost();
    CPtyHost(const CPtyHost&) = delete;
    CPtyHost& operator=(const CPtyHost&) = delete;

    // false when the line is gone (the simulator hung up)
    bool write(std::uint8_t byte) { return write(Bytes{byte}); }
    bool write(const Bytes& bytes) { return writeBytes(m_fd, bytes); }
    // Everything the simulator has sent so far.
    Bytes readAvailable() { return readBytes(m_fd, SIZE_MAX, std::chrono::milliseconds(0)); }
    void close();

private:
    int m_fd = -1;
};

}  // namespace testsupport
