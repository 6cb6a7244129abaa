// The bars' terminal on Windows: a console. Its width is read at each
// redraw (GetConsoleScreenBufferInfo); a change shows as a width that differs
// from the last one seen, as the ticker looks ten times a second.
#include "cli/display/TerminalWidth.h"

#include <atomic>
#include <cstdlib>

#include <io.h>
#include <windows.h>

namespace cli {

namespace {

std::atomic<std::size_t> g_lastColumns{0};
DWORD g_originalMode = 0;
HANDLE g_modeChanged = nullptr;

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

void restoreMode()
{
    SetConsoleMode(g_modeChanged, g_originalMode);
}

}  // namespace

// Plain lines unless the console takes the control sequences: a pipe or a
// file is no console, and consoles before Windows 10 refuse the mode.
bool canDrawInPlace(int fd)
{
    const HANDLE console = handleOf(fd);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        return false;
    }
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) {
        return true;
    }
    if (!SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        return false;
    }
    if (g_modeChanged == nullptr) {
        g_originalMode = mode;
        g_modeChanged = console;
        std::atexit(restoreMode);
    }
    return true;
}

std::size_t windowColumns(int fd)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handleOf(fd), &info)) {
        return 0;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

void watchWindowSize()
{
    g_lastColumns.store(windowColumns(1));
}

bool windowSizeChanged()
{
    const std::size_t now = windowColumns(1);
    return g_lastColumns.exchange(now) != now;
}

void routeWindowSizeChanges(bool)
{
    // No signal to route: the size is read, not told.
}

}  // namespace cli
