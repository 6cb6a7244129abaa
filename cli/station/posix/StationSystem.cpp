#include "cli/station/StationSystem.h"

#include <signal.h>
#include <unistd.h>

namespace cli {

namespace {

StopRequests g_stops;

void onStop(int signal)
{
    if (g_stops.count.load() == 0) {
        g_stops.byCtrlC.store(signal == SIGINT);
    }
    g_stops.count.fetch_add(1);
}

}  // namespace

void countStopRequests()
{
    struct sigaction action {};
    action.sa_handler = onStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

const StopRequests& stopRequests()
{
    return g_stops;
}

bool standardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) != 0;
}

int standardOutputDescriptor()
{
    return STDOUT_FILENO;
}

}  // namespace cli
