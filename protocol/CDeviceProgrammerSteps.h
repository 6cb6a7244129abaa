#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/CChipCommand.h"

namespace protocol {

// The boot loader's conversation as the programmer holds it: which command
// goes out and how long to pause after each of its bytes. The boot loader
// needs these pauses (pacing is by time, not by replies). What the
// sequences add up to is summed from these tables, so an estimate of the
// upload time follows any change made here.
namespace programmer_steps {

struct Step {
    int commandId;
    std::uint32_t pauseMs;  // after every byte of the command
};

// Command ids of the boot loader's table.
inline constexpr int kWake1 = 2;        // B1 B1
inline constexpr int kNull = 13;        // 00
inline constexpr int kClear = 9;        // 16 x 00
inline constexpr int kWake2 = 15;       // FB
inline constexpr int kEnd = 12;         // 70
inline constexpr int kSetup = 6;        // F5 DF FF FF 07 00 x 7
inline constexpr int kSelect = 14;      // 75
inline constexpr int kErase = 10;       // A7 D0
inline constexpr int kProgram = 7;      // FD
inline constexpr int kStart = 8;        // 50
inline constexpr int kPageHeader = 11;  // 41, at the head of each page packet

// Read time-outs the sequences set (the reader's reads use them).
inline constexpr std::uint32_t kSequenceReadTimeoutMs = 5000;
inline constexpr std::uint32_t kPageReadTimeoutMs = 150;

// Before the first command.
inline constexpr std::uint32_t kSettleMs = 50;

// A pause (with the pump after it) that lasts longer than its length by more
// than this has outlasted what the boot loader is known to wait: the
// window's pump was held (a menu, the window moved) or the machine slept.
// The boot loader cannot say that it gave up, so the run stops there.
inline constexpr std::uint32_t kHeldUpToleranceMs = 1000;

// Wake-up: after these the boot loader must have answered 0xB0.
inline constexpr Step kWakeUp[] = {{kWake1, 50}, {kNull, 50}, {kClear, 50}, {kWake2, 100}};

// The rest of the connect sequence.
inline constexpr Step kPrepare[] = {
    {kEnd, 15},     {kSetup, 100}, {kEnd, 100},      {kSelect, 100},
    {kErase, 1000}, {kEnd, 15},    {kProgram, 1000}, {kStart, 50},
};

// After a page packet: a pause, then the end command.
inline constexpr std::uint32_t kAfterPacketMs = 140;
inline constexpr Step kPageEnd = {kEnd, 50};
// A page packet's address bytes: the page number, low byte first.
inline constexpr std::uint32_t kPageAddressBytes = 2;

// Closing the transfer.
inline constexpr Step kFinish[] = {{kEnd, 15}, {kProgram, 1000}};

// Bytes a step puts on the line, and its pauses: one per byte.
constexpr std::uint32_t bytesOf(const Step& step)
{
    return static_cast<std::uint32_t>(CChipCommand::commandLength(step.commandId));
}
constexpr std::uint32_t pausesOf(const Step& step)
{
    return step.pauseMs * bytesOf(step);
}
template <std::size_t N>
constexpr std::uint32_t bytesOf(const Step (&steps)[N])
{
    std::uint32_t sum = 0;
    for (const Step& step : steps) {
        sum += bytesOf(step);
    }
    return sum;
}
template <std::size_t N>
constexpr std::uint32_t pausesOf(const Step (&steps)[N])
{
    std::uint32_t sum = 0;
    for (const Step& step : steps) {
        sum += pausesOf(step);
    }
    return sum;
}

// What the sequences add up to: pauses (without line time) and bytes sent.
// Connect up to the answer check, and after it.
inline constexpr std::uint32_t kConnectBeforeAnswerMs = kSettleMs + pausesOf(kWakeUp);
inline constexpr std::uint32_t kConnectAfterAnswerMs = pausesOf(kPrepare);
inline constexpr std::uint32_t kConnectBytes = bytesOf(kWakeUp) + bytesOf(kPrepare);
// Every page: the pause after its packet and that of the end command.
inline constexpr std::uint32_t kPagePauseMs = kAfterPacketMs + pausesOf(kPageEnd);
// A page's bytes beside its data: command 11, the address, the end command.
inline constexpr std::uint32_t kPageOverheadBytes =
    static_cast<std::uint32_t>(CChipCommand::commandLength(kPageHeader)) + kPageAddressBytes +
    bytesOf(kPageEnd);
inline constexpr std::uint32_t kFinishMs = pausesOf(kFinish);
inline constexpr std::uint32_t kFinishBytes = bytesOf(kFinish);

}  // namespace programmer_steps

}  // namespace protocol
