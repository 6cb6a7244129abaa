#pragma once

#include <atomic>

namespace cli {

// How an upload learns that the user wants it to stop. The system's side is
// InterruptsPosix.cpp (signals) or win32/Interrupts.cpp (console events).

// From now on Ctrl-C, a termination request and the loss of the terminal
// set `interrupted`; the runs then stop at their next byte, release their
// ports, and the exit status is 130. `interrupted` must outlive the process's
// handling of those events.
void catchInterrupts(std::atomic<bool>& interrupted);
// Those events as the help names them.
const char* interruptNames();

// A reader of standard output that has gone (`| head`) must not end a
// transfer half-way: the failed write sets the stream's error state, which
// silences what is written after it, and the upload runs on.
void ignoreBrokenPipes();

}  // namespace cli
