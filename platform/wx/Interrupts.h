#pragma once

#include <functional>

// How the desktop tool learns that it is asked to end from outside its
// window: Ctrl-C in the terminal it was started from, a termination request
// (SIGTERM) and the loss of that terminal or the session (SIGHUP).
namespace platform::gui {

// From now on each of those signals calls `onInterrupt` with its number on
// the user-interface thread, from the event loop: the main loop, a modal
// dialog's loop or the pump inside an upload run, whichever runs next. (The
// signal itself only marks it, through the toolkit's own safe handler.)
void catchInterrupts(std::function<void(int signal)> onInterrupt);

}  // namespace platform::gui
