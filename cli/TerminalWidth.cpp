#include "cli/TerminalWidth.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <sys/ioctl.h>

namespace cli {

namespace {

std::atomic<bool> g_resized{false};

void onResize(int)
{
    g_resized.store(true);
}

}  // namespace

std::size_t terminalColumns(int fd)
{
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const long n = std::strtol(columns, nullptr, 10);
        if (n > 0 && n < 10000) {
            return static_cast<std::size_t>(n);
        }
    }
    return 80;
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

}  // namespace cli
