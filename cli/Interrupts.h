#pragma once

#include <atomic>
#include <memory>

namespace cli {

// How an upload learns that the user wants it to stop. The system's side is
// posix/Interrupts.cpp (signals) or win32/Interrupts.cpp (console events).

// From now on Ctrl-C, a termination request and the loss of the terminal
// set `interrupted`; the runs then stop at their next byte, release their
// ports, and the exit status is 130. `interrupted` must outlive the process's
// handling of those events.
void catchInterrupts(std::atomic<bool>& interrupted);
// Those events as the help names them.
const char* interruptNames();

// While one lives, those events wait: they take effect once it is gone (a
// file being written is in place or removed by then, and no temporary file
// is left behind). For short work on the thread that makes it.
class CHeldInterrupts {
public:
    CHeldInterrupts();
    ~CHeldInterrupts();
    CHeldInterrupts(const CHeldInterrupts&) = delete;
    CHeldInterrupts& operator=(const CHeldInterrupts&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A reader of standard output that has gone (`| head`) must not end a
// transfer half-way: the failed write sets the stream's error state, which
// silences what is written after it, and the upload runs on.
void ignoreBrokenPipes();

}  // namespace cli
