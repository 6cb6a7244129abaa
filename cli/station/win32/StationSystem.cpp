// The station does not run on Windows (win32/PortWatcher.cpp); these are
// its system calls for the console all the same, so that its code is the
// same on both.
#include "cli/station/StationSystem.h"

#include <cstdio>

#include <io.h>
#include <windows.h>

namespace cli {

namespace {

StopRequests g_stops;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (g_stops.count.load() == 0) {
        g_stops.byCtrlC.store(event == CTRL_C_EVENT);
    }
    g_stops.count.fetch_add(1);
    return TRUE;
}

}  // namespace

void countStopRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const StopRequests& stopRequests()
{
    return g_stops;
}

bool standardOutputIsTerminal()
{
    return _isatty(_fileno(stdout)) != 0;
}

int standardOutputDescriptor()
{
    return _fileno(stdout);
}

}  // namespace cli
