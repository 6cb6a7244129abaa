#include <signal.h>
#include <unistd.h>

#include "cli/StationSystem.h"

namespace cli {

namespace {

std::atomic<int> g_stops{0};

void onStop(int)
{
    g_stops.fetch_add(1);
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

const std::atomic<int>& stopRequests()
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
