#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace platform {

// A clock for tests and soak runs: its time moves only when a thread sleeps
// on it (or advance() is called), so a whole upload of pauses runs in a
// moment and every pause can be recorded.
//
// - tickCount() is the virtual time; sleep(ms) first calls the sleep hook
//   (on the sleeping thread, before time moves: a simulator can take every
//   byte written so far and stamp it with the time the pause starts), then
//   records the pause and moves the time on by ms, atomically. Sleeps of
//   several threads add up: there is one time line.
// - Waits for a deadline on this clock (a port read with its time-out) end
//   once virtual time has passed the deadline; followsRealTime() is false so
//   that such waits look at the clock again every millisecond of real time
//   instead of sleeping the deadline out. A read with a 5000 ms time-out on a
//   silent line therefore ends as soon as other threads have slept 5000 ms
//   between them, and a reader that is told to stop ends its read at once.
//   Nothing advances time by itself: a test that only waits for a time-out
//   must advance() the clock.
class CVirtualClock final : public CClock {
public:
    struct Pause {
        std::thread::id thread;
        std::uint32_t startMs;  // virtual time when the pause began
        std::uint32_t ms;
    };
    using SleepHook = std::function<void(std::uint32_t ms)>;

    explicit CVirtualClock(std::uint32_t startMs = 0) : m_now(startMs) {}

    std::uint32_t tickCount() override { return m_now.load(); }
    void sleep(std::uint32_t ms) override;
    bool followsRealTime() const override { return false; }

    // Moves time on without recording a pause and without the hook.
    void advance(std::uint32_t ms) { m_now.fetch_add(ms); }

    // Set before any thread sleeps; called for every sleep, on the sleeping
    // thread. It may block (e.g. until a reply has been handled elsewhere).
    void setSleepHook(SleepHook hook);

    // Every pause since construction or the last clearPauses(), in order.
    std::vector<Pause> pauses() const;
    // The pauses one thread made, in milliseconds.
    std::vector<std::uint32_t> pausesOf(std::thread::id thread) const;
    void clearPauses();

private:
    std::atomic<std::uint32_t> m_now;
    SleepHook m_hook;
    mutable std::mutex m_mutex;
    std::vector<Pause> m_pauses;
};

}  // namespace platform
