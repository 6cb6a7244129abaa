#pragma once

#include <cstddef>

// What an upload puts on the line, as the tests that watch the line count
// it: the expected figures, written down once.
namespace testsupport {

// B1 B1, 00, 16 x 00, FB: after them the boot loader answers 0xB0.
inline constexpr std::size_t kWakeUpBytes = 20;
// The wake-up and the preparation.
inline constexpr std::size_t kConnectBytes = 40;
// 41, the page number, 256 data bytes, 70.
inline constexpr std::size_t kPageBytes = 1 + 2 + 256 + 1;
// 70 FD.
inline constexpr std::size_t kFinishBytes = 2;
// The progress of a page of 256 bytes in records of 32: its 259 packet bytes
// and 6 per record.
inline constexpr int kPageProgress = 259 + 6 * 8;

}  // namespace testsupport
