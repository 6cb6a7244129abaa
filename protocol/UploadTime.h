#pragma once

#include <cstdint>

#include "platform/LineTime.h"
#include "protocol/CDeviceProgrammerSteps.h"
#include "protocol/CUploadRun.h"

namespace protocol {

// How long an upload takes at its fixed pacing: the pauses of the sequences,
// summed from their step tables, and the line time of every byte at the
// run's rate. The command line's upload-time figure and time left use it.
namespace upload_time {

// Milliseconds `bytes` characters occupy the line at the run's rate.
constexpr double lineMs(double bytes)
{
    return platform::lineMilliseconds(bytes, CUploadRun::kBaudRate);
}

// The connect sequence: its pauses and the line time of its bytes.
constexpr double connectMs()
{
    return programmer_steps::kConnectBeforeAnswerMs + programmer_steps::kConnectAfterAnswerMs +
           lineMs(programmer_steps::kConnectBytes);
}

// One page of `dataBytes` data bytes: the pauses after it and its packet
// with the end command on the line.
constexpr double pageMs(std::uint32_t dataBytes)
{
    return programmer_steps::kPagePauseMs +
           lineMs(programmer_steps::kPageOverheadBytes + dataBytes);
}

// Milliseconds a whole upload takes, for pages of the given total data length.
constexpr double uploadMilliseconds(std::uint64_t pages, std::uint64_t pageDataBytes)
{
    using namespace programmer_steps;
    const double bytes = kConnectBytes + kFinishBytes +
                         static_cast<double>(pages * kPageOverheadBytes + pageDataBytes);
    return kConnectBeforeAnswerMs + kConnectAfterAnswerMs +
           static_cast<double>(pages) * kPagePauseMs + kFinishMs + lineMs(bytes);
}

}  // namespace upload_time

}  // namespace protocol
