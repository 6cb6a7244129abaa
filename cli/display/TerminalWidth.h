#pragma once

#include <cstddef>

namespace cli {

// The terminal the progress bars are drawn on: whether output can be
// redrawn in place, its width, and word of its changes. The system's side is
// posix/TerminalWidth.cpp (a tty) or win32/TerminalWidth.cpp (a console).

// Whether `fd` is a terminal that takes the bars' control sequences (cursor
// up, clear line); on a console that asks for them to be switched on first.
bool canDrawInPlace(int fd);

// Columns of the terminal on `fd`, 0 when it is none or does not tell.
std::size_t windowColumns(int fd);
// windowColumns(fd), else $COLUMNS, else 80.
std::size_t terminalColumns(int fd);

// From now on a change of the window size is noted.
void watchWindowSize();
// Whether the window size changed since the last call.
bool windowSizeChanged();
// Where the system tells of a size change by a signal, it reaches only the
// thread that calls this with true: threads started after a call with false
// inherit the block.
void routeWindowSizeChanges(bool toThisThread);

}  // namespace cli
