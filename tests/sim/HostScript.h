#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes a correct host sends to the boot loader for an upload, each
// with the pause the host keeps after it, and helpers to turn that into
// arrival times.
namespace simtest {

struct Sent {
    std::uint8_t byte;
    std::uint32_t pauseMs;
};

struct TestPage {
    int page;
    std::vector<std::uint8_t> data;  // 256 bytes
};

// Page n with data that differs from every other page's.
TestPage makePage(int page);

std::vector<Sent> connectBytes();
// 41, two address bytes and the data with no pause between them, 140 ms
// after the packet, then 70 and 50 ms.
std::vector<Sent> pageBytes(const TestPage& page);
std::vector<Sent> finishBytes();
std::vector<Sent> upload(const std::vector<TestPage>& pages);

struct Arrival {
    std::uint8_t byte;
    std::uint32_t atMs;
};
// Arrival times when every pause is kept exactly, from t = 1000.
std::vector<Arrival> arrivals(const std::vector<Sent>& sent);

// Violation texts one a line, for failure messages.
std::string joined(const std::vector<std::string>& texts);

// A run of bytes' line time in whole milliseconds, rounded up: a host's
// pause after a write starts once the write has left the line.
inline std::uint32_t lineMsOf(std::size_t bytes, unsigned speed = 19200)
{
    return static_cast<std::uint32_t>((bytes * 10 * 1000 + speed - 1) / speed);
}

}  // namespace simtest
