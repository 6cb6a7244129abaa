#include "platform/wx/MessagePump.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

namespace platform::gui {
namespace {

int g_pumpDepth = 0;  // UI thread only
std::atomic<bool> g_quitRequested{false};

struct PumpScope {
    PumpScope() { ++g_pumpDepth; }
    ~PumpScope() { --g_pumpDepth; }
};

bool mustStop(const std::function<bool()>& stop)
{
    return quitRequested() || (stop && stop());
}

}  // namespace

bool isPumping()
{
    return g_pumpDepth > 0;
}
void setQuitRequested()
{
    g_quitRequested = true;
}
bool quitRequested()
{
    return g_quitRequested.load();
}

void pumpPending(const std::function<bool()>& stop)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        return;
    }
    PumpScope scope;
    for (;;) {
        // Events queued by worker threads (repaint requests) and by
        // CallAfter live in the application's own queue.
        if (wxTheApp && !mustStop(stop)) {
            wxTheApp->ProcessPendingEvents();
        }
        if (!loop->Pending() || mustStop(stop)) {
            return;
        }
        if (!loop->Dispatch()) {
            return;
        }
    }
}

CGuiClock::CGuiClock(std::function<bool()> stop) : m_stop(std::move(stop)) {}

std::uint32_t CGuiClock::tickCount()
{
    return platform::systemClock().tickCount();
}

std::uint64_t CGuiClock::microseconds()
{
    return platform::systemClock().microseconds();
}

void CGuiClock::sleep(std::uint32_t ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    // Only the user-interface thread dispatches; a worker (the link's reader)
    // just sleeps, and reads nothing of the window's state.
    if (!wxIsMainThread()) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    for (;;) {
        const auto now = clock::now();
        if (now >= deadline) {
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        if (!loop || mustStop(m_stop)) {
            std::this_thread::sleep_until(deadline);
            return;
        }
        PumpScope scope;
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
        }
        // Blocks until an event comes or the time is up; at least 1 ms so a
        // sub-millisecond rest does not spin.
        loop->DispatchTimeout(static_cast<unsigned long>(std::max<long long>(1, left.count())));
    }
}

}  // namespace platform::gui
