#pragma once

namespace platform::win32 {

// A 1 ms system timer for as long as the object lives (timeBeginPeriod):
// Sleep and the waits' time-outs otherwise round up to the 15.6 ms tick,
// and the upload's pauses of 1 to 100 ms would last far longer than asked.
// One in each program's main, for the process's life.
class CTimerResolution {
public:
    CTimerResolution();
    ~CTimerResolution();
    CTimerResolution(const CTimerResolution&) = delete;
    CTimerResolution& operator=(const CTimerResolution&) = delete;

    // Whether the system took the request.
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

}  // namespace platform::win32
