#include "cli/display/TerminalWidth.h"

#include <atomic>

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

namespace {

std::atomic<bool> g_resized{false};

void onResize(int)
{
    g_resized.store(true);
}

}  // namespace

bool canDrawInPlace(int fd)
{
    return ::isatty(fd) != 0;
}

std::size_t windowColumns(int fd)
{
    struct winsize size {};
    if (::isatty(fd) && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 0;
}

void watchWindowSize()
{
    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

bool windowSizeChanged()
{
    return g_resized.exchange(false);
}

void routeWindowSizeChanges(bool toThisThread)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    pthread_sigmask(toThisThread ? SIG_UNBLOCK : SIG_BLOCK, &set, nullptr);
}

}  // namespace cli
