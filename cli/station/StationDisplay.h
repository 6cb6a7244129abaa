#pragma once

#include <memory>
#include <ostream>

#include "cli/station/Station.h"

namespace cli {

// What a station shows as it runs.

// What interrupts the running uploads of a station that is stopping for
// `cause`: "Ctrl-C again" after Ctrl-C, "a second signal" after SIGTERM or
// a hang-up.
const char* whatInterrupts(StopCause cause);

// On a terminal (posix/StationBars.cpp): one status line per port (name,
// state, pages, result) and a total line, redrawn in place and fitted to
// the width of `terminal` (the descriptor `out` writes to).
std::unique_ptr<IStationObserver> makeStationBars(std::ostream& out, int terminal);
// Elsewhere: the plain lines of upload, a line for each port that comes or
// goes, and the totals whenever an upload ends.
std::unique_ptr<IStationObserver> makeStationLines(std::ostream& out);
// For programs: the events of upload --json and {"event": "attached" |
// "detached", "port": ...}.
std::unique_ptr<IStationObserver> makeStationJson(std::ostream& out);

}  // namespace cli
