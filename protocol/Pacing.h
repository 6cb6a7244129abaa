#pragma once

#include "protocol/CUploadRun.h"

// Old names of the upload run's constants, for the desktop view until it
// runs CUploadRun. The sequence's constants live in CUploadRun.h, the step
// tables (CDeviceProgrammerSteps.h) and UploadTime.h.
namespace pacing {

inline constexpr int kBaudRate = CUploadRun::kBaudRate;
inline constexpr int kIdleBaudRate = CUploadRun::kIdleBaudRate;
inline constexpr int kAnswerByte = CUploadRun::kAnswerByte;
inline constexpr unsigned kAnswerThreshold = CUploadRun::kAnswerThreshold;
inline constexpr int kPageRecordType = CUploadRun::kPageRecordType;

}  // namespace pacing
