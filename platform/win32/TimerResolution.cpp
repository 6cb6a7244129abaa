#include "platform/win32/TimerResolution.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <timeapi.h>

namespace platform::win32 {

namespace {

constexpr UINT kPeriodMs = 1;

}  // namespace

CTimerResolution::CTimerResolution() : m_active(timeBeginPeriod(kPeriodMs) == TIMERR_NOERROR) {}

CTimerResolution::~CTimerResolution()
{
    if (m_active) {
        timeEndPeriod(kPeriodMs);
    }
}

}  // namespace platform::win32
