#pragma once

#include <atomic>

namespace cli {

// What the station asks of the system (StationSystemPosix.cpp).

// Ctrl-C, SIGTERM and the terminal's hang-up, counted from now on; a
// closed standard output is no reason to stop.
void countStopRequests();
const std::atomic<int>& stopRequests();

// Whether standard output is a terminal; its descriptor.
bool standardOutputIsTerminal();
int standardOutputDescriptor();

}  // namespace cli
