#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "transport/CSerialComm.h"

namespace transport {

// The serial channel to the instrument's boot loader: its reader handler
// waits for the answer byte 0xB0 and remembers that it came.
class CKoraComm : public CSerialComm {
public:
    static constexpr std::uint8_t kAnswerByte = 0xB0;
    // Pause after every byte the handler reads before the answer.
    static constexpr std::uint32_t kAnswerPauseMs = 50;

    using CSerialComm::CSerialComm;
    // Stops the reader before this object's handler goes away.
    ~CKoraComm() override;

    // Clears the acknowledgement, then the serial open.
    int open(const std::string& name) override;
    // 1 at once when no reader runs.
    int stopReader() override;
    // Until 0xB0 has come: reads one byte (with the read time-out), pauses
    // 50 ms on the clock, and sets acknowledged() if it was 0xB0. Any other
    // byte is dropped. Afterwards it reads nothing: later bytes stay queued.
    void onReceive(int userValue, std::uint32_t errorFlags) override;

    // 1 once 0xB0 was received since the last open; closing keeps it.
    int acknowledged() const { return m_acknowledged.load(); }

    // A byte the handler read and the clock's time when it did.
    struct Reading {
        std::uint8_t byte;
        std::uint32_t atMs;
        bool operator==(const Reading&) const = default;
    };
    // What the handler has read since the last open, in order (at most
    // kReadingsKept; later ones are only counted), for telling what came
    // instead of the answer.
    static constexpr std::size_t kReadingsKept = 64;
    std::vector<Reading> readings() const;
    std::size_t readingCount() const;

private:
    std::atomic<int> m_acknowledged{0};
    mutable std::mutex m_mutex;  // guards what follows
    std::vector<Reading> m_readings;
    std::size_t m_readingCount = 0;
};

}  // namespace transport
