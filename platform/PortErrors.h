#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/ISerialPort.h"

namespace platform {

// What the system ports (SerialPort.cpp, win32/CWin32SerialPort.cpp) say
// and decide alike when a step fails or a line holds its bytes back.

// A port's last error text: set by the thread that failed (or the layer
// above), read by any.
class CLastError {
public:
    void set(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_text = text;
    }
    std::string get() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// "<path>: <step>: <reason>"
std::string stepFailedText(const std::string& path, const std::string& step,
                           const std::string& reason);

// The driver kept other line settings than `wanted`.
std::string lineRefusedText(const std::string& path, const LineSettings& wanted);

// A write whose last `left` bytes the driver did not take in time.
std::string notTakenText(const std::string& path, std::size_t left);

// `queued` bytes still in the driver's output queue when the time was up.
std::string notSentText(const std::string& path, std::size_t queued);

// Milliseconds left until a deadline, rounded up so a wait never ends
// early; never negative.
int msUntil(std::chrono::steady_clock::time_point deadline);

// One pause of a drain: about as long as `queued` bytes take on the line
// (9600 bit/s when no rate was set), at most `leftMs`.
int drainPauseMs(std::size_t queued, std::uint32_t baudRate, int leftMs);

// What a write counts as sent when `unsent` of the `taken` bytes stayed in
// the output queue.
std::size_t sentAfterDrain(std::size_t taken, std::size_t unsent);

}  // namespace platform
