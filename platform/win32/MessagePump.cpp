#include "platform/win32/MessagePump.h"

#include <chrono>
#include <thread>

#include "platform/win32/ModalLoops.h"

namespace platform::win32 {
namespace {

CMessageRoute g_route;  // UI thread only
int g_pumpDepth = 0;

// Sleeps until the deadline has passed: the runtime's sleep_until may wake
// a fraction of a millisecond early.
void sleepUntil(std::chrono::steady_clock::time_point deadline)
{
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
}

struct PumpScope {
    PumpScope() { ++g_pumpDepth; }
    ~PumpScope() { --g_pumpDepth; }
};

// Takes the next message unless it is the quit message, which stays queued.
bool takeMessage(MSG& message)
{
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) || message.message == WM_QUIT) {
        return false;
    }
    return PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
}

}  // namespace

void setMessageRoute(const CMessageRoute& route)
{
    g_route = route;
}

void dispatchMessage(MSG& message)
{
    if (g_route.holdModalLoops && opensModalLoop(message) && g_route.holdModalLoops()) {
        return;
    }
    if (g_route.frame && g_route.accelerators &&
        TranslateAcceleratorW(g_route.frame, g_route.accelerators, &message)) {
        return;
    }
    if (g_route.dialog && IsDialogMessageW(g_route.dialog, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int runMessageLoop(const std::function<void()>& idle)
{
    MSG message;
    for (;;) {
        if (idle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            idle();
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            return got == 0 ? static_cast<int>(message.wParam) : 1;
        }
        dispatchMessage(message);
    }
}

void pumpPending(const std::function<bool()>& stop)
{
    PumpScope scope;
    MSG message;
    while (!(stop && stop()) && takeMessage(message)) {
        dispatchMessage(message);
    }
}

bool isPumping()
{
    return g_pumpDepth > 0;
}

CWin32Clock::CWin32Clock(std::function<bool()> stop)
    : m_stop(std::move(stop)), m_uiThread(GetCurrentThreadId())
{
}

std::uint32_t CWin32Clock::tickCount()
{
    return platform::systemClock().tickCount();
}

std::uint64_t CWin32Clock::microseconds()
{
    return platform::systemClock().microseconds();
}

void CWin32Clock::sleep(std::uint32_t ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(ms);
    // Only the user-interface thread dispatches; a worker (the link's
    // reader) just sleeps.
    if (GetCurrentThreadId() != m_uiThread) {
        sleepUntil(deadline);
        return;
    }
    for (;;) {
        const auto now = clock::now();
        if (now >= deadline) {
            return;
        }
        if (m_stop && m_stop()) {
            sleepUntil(deadline);
            return;
        }
        pumpPending(m_stop);
        // A quit message stays queued for the main loop, and a wait for input
        // would end at once on it: the rest of the pause passes plainly.
        MSG next;
        if (PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE) && next.message == WM_QUIT) {
            sleepUntil(deadline);
            return;
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            continue;
        }
        // Wakes for the next message or at the deadline.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

}  // namespace platform::win32
