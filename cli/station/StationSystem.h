#pragma once

#include "cli/station/Station.h"

namespace cli {

// What the station asks of the system (posix/StationSystem.cpp).

// Ctrl-C, SIGTERM and the terminal's hang-up, counted from now on; a
// closed standard output is no reason to stop.
void countStopRequests();
const StopRequests& stopRequests();

// Whether standard output is a terminal; its descriptor.
bool standardOutputIsTerminal();
int standardOutputDescriptor();

}  // namespace cli
