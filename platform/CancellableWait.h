#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// A pause that another thread can cut short: the worker waits, the owner
// cancels and then joins. A cancel that comes before the wait is not lost.
class CCancellableWait {
public:
    virtual ~CCancellableWait() = default;

    // Waits for `ms` milliseconds; false once cancelled (at once if the
    // cancel came before the call).
    virtual bool waitFor(std::uint32_t ms) = 0;
    virtual void cancel() = 0;
    // Clears a cancel, before the next worker starts.
    virtual void reset() = 0;
};

// The real one: a condition variable waiting until a steady-clock deadline,
// so spurious wake-ups and clock changes neither shorten nor stretch it.
class CSteadyWait final : public CCancellableWait {
public:
    bool waitFor(std::uint32_t ms) override
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock lock(m_mutex);
        return !m_condition.wait_until(lock, deadline, [this] { return m_cancelled; });
    }
    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_condition.notify_all();
    }
    void reset() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_cancelled = false;
};

}  // namespace platform
