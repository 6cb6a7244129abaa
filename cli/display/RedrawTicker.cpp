#include "cli/display/RedrawTicker.h"

#include <chrono>
#include <utility>

#include "cli/display/TerminalWidth.h"

namespace cli {

CRedrawTicker::CRedrawTicker(std::mutex& mutex) : m_mutex(mutex)
{
    routeWindowSizeChanges(false);
    watchWindowSize();
}

CRedrawTicker::~CRedrawTicker()
{
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CRedrawTicker::start(std::function<bool()> busy, std::function<void()> redraw)
{
    m_thread = std::thread([this, busy = std::move(busy), redraw = std::move(redraw)] {
        routeWindowSizeChanges(true);
        std::unique_lock lock(m_mutex);
        for (int ticks = 1;
             !m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
             ++ticks) {
            if (windowSizeChanged() || (busy() && ticks % 5 == 0)) {
                redraw();
            }
        }
    });
}

}  // namespace cli
