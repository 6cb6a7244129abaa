// The station does not run on Windows (win32/PortWatcher.cpp); these are
// its system calls for the console all the same, so that its code is the
// same on both.
#include "cli/StationSystem.h"

#include <cstdio>

#include <io.h>
#include <windows.h>

namespace cli {

namespace {

std::atomic<int> g_stops{0};

BOOL WINAPI onConsoleEvent(DWORD)
{
    g_stops.fetch_add(1);
    return TRUE;
}

}  // namespace

void countStopRequests()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

const std::atomic<int>& stopRequests()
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
