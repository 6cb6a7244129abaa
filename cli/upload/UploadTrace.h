#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace cli {

// The --trace file: one line per write to or read from a port,
// "<microseconds since the start> <port> > 41 12 00 ..." for bytes sent and
// "... < B0" for bytes received. Shared by the ports' threads. Every line
// is flushed as it is written.
class CUploadTrace {
public:
    explicit CUploadTrace(const std::string& path);  // throws std::runtime_error
    void record(const std::string& port, bool sent, const std::uint8_t* data, std::size_t count);
    void note(const std::string& port, const std::string& text);

private:
    std::mutex m_mutex;
    std::ofstream m_out;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace cli
