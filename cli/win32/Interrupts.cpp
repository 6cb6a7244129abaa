// Interrupts on Windows are console events, each handled on a thread the
// system starts for it.
#include "cli/Interrupts.h"

#include <windows.h>

namespace cli {

namespace {

// Windows ends the process this long after a console close, log-off or
// shutdown event at the latest; the runs release their ports well before.
constexpr DWORD kCloseGraceMs = 4500;

std::atomic<std::atomic<bool>*> g_interrupted{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (std::atomic<bool>* interrupted = g_interrupted.load()) {
        interrupted->store(true);
    }
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return TRUE;  // the runs stop; main returns 130
        default:
            // Close, log-off, shutdown: the process ends when this returns.
            // main's exit, once the ports are released, ends it first with
            // the exit status of an interrupt.
            Sleep(kCloseGraceMs);
            return TRUE;
    }
}

}  // namespace

// Ctrl-C, Ctrl-Break and the console's close (or the session's end).
void catchInterrupts(std::atomic<bool>& interrupted)
{
    g_interrupted.store(&interrupted);
    // A program started with Ctrl-C switched off (by a parent that ignores
    // it, or in a process group of its own) would never see it: on, as the
    // signal handlers are on whatever the parent left.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// A handler of its own waits on its event thread until the work is over,
// then passes the event on (at last to the system's, which ends the
// process). A console close leaves the process about five seconds in all.
struct CHeldInterrupts::State {};

namespace {

constexpr DWORD kHoldLimitMs = 30000;

HANDLE heldWorkOver()
{
    static const HANDLE over = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return over;
}

BOOL WINAPI holdConsoleEvent(DWORD)
{
    WaitForSingleObject(heldWorkOver(), kHoldLimitMs);
    return FALSE;
}

}  // namespace

CHeldInterrupts::CHeldInterrupts()
{
    ResetEvent(heldWorkOver());
    SetConsoleCtrlHandler(holdConsoleEvent, TRUE);
}

CHeldInterrupts::~CHeldInterrupts()
{
    SetEvent(heldWorkOver());
    SetConsoleCtrlHandler(holdConsoleEvent, FALSE);
}

const char* interruptNames()
{
    return "Ctrl-C, Ctrl-Break, or the console closed";
}

void ignoreBrokenPipes()
{
    // A write to a pipe whose reader has gone fails without a signal here.
}

}  // namespace cli
