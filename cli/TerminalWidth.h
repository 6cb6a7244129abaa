#pragma once

#include <cstddef>

namespace cli {

// The width of the terminal the progress bars are drawn on, and word of its
// changes.

// Columns of the terminal on `fd` (TIOCGWINSZ), else of $COLUMNS, else 80.
std::size_t terminalColumns(int fd);

// From now on a change of the window size (SIGWINCH) is noted.
void watchWindowSize();
// Whether the window size changed since the last call.
bool windowSizeChanged();

}  // namespace cli
