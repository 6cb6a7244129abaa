#include "platform/VirtualClock.h"

namespace platform {

void CVirtualClock::sleep(std::uint32_t ms)
{
    if (m_hook) {
        m_hook(ms);
    }
    std::lock_guard lock(m_mutex);
    m_pauses.push_back({std::this_thread::get_id(), m_now.load(), ms});
    m_now.fetch_add(ms);
}

void CVirtualClock::setSleepHook(SleepHook hook)
{
    m_hook = std::move(hook);
}

std::vector<CVirtualClock::Pause> CVirtualClock::pauses() const
{
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

std::vector<std::uint32_t> CVirtualClock::pausesOf(std::thread::id thread) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> out;
    for (const Pause& p : m_pauses) {
        if (p.thread == thread) {
            out.push_back(p.ms);
        }
    }
    return out;
}

void CVirtualClock::clearPauses()
{
    std::lock_guard lock(m_mutex);
    m_pauses.clear();
}

}  // namespace platform
