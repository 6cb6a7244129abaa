#pragma once

#include <cstdint>

// The fixed pacing of an upload: pauses after the command bytes and the line
// time of every byte. The programmer and the upload-time estimate share them.
namespace pacing {

inline constexpr std::uint32_t kBaudRate = 19200;
inline constexpr std::uint32_t kBitsPerByte = 10;  // start, 8 data, stop

// The run around the sequences, the same in the desktop tool and tarnel-cli:
// the line speed after a completed transfer, how the link listens for the
// boot loader's answer, and which blocks of the image are the pages.
inline constexpr std::uint32_t kIdleBaudRate = 9600;
inline constexpr int kAnswerByte = 0xB0;
inline constexpr unsigned kAnswerThreshold = 1;
inline constexpr int kPageRecordType = 2;

// Sum of the pauses of the connect sequence up to the answer check, and after it.
inline constexpr std::uint32_t kConnectBeforeAnswerMs = 1100;
inline constexpr std::uint32_t kConnectAfterAnswerMs = 4480;
// After each page packet, and after the 70 that follows it.
inline constexpr std::uint32_t kPagePacketPauseMs = 140;
inline constexpr std::uint32_t kPageEndPauseMs = 50;
inline constexpr std::uint32_t kPagePauseMs = kPagePacketPauseMs + kPageEndPauseMs;
inline constexpr std::uint32_t kFinishMs = 1015;

// Bytes on the line: connect (B1 B1, 00, 16 x 00, FB | 70, 12 bytes, 70, 75,
// A7 D0, 70, FD, 50), each page (41, 2 address bytes, 256 data, then 70), finish (70, FD).
inline constexpr std::uint32_t kConnectBytes = 20 + 20;
inline constexpr std::uint32_t kFinishBytes = 2;
inline constexpr std::uint32_t kPageOverheadBytes = 1 + 2 + 1;

// Milliseconds an upload takes at the fixed pacing, for pages of the given
// total data length.
inline constexpr double uploadMilliseconds(std::uint64_t pages, std::uint64_t pageDataBytes)
{
    const double bytes = kConnectBytes + kFinishBytes +
                         static_cast<double>(pages * kPageOverheadBytes + pageDataBytes);
    const double lineMs = bytes * kBitsPerByte * 1000.0 / kBaudRate;
    return kConnectBeforeAnswerMs + kConnectAfterAnswerMs + static_cast<double>(pages) * kPagePauseMs +
           kFinishMs + lineMs;
}

}  // namespace pacing
