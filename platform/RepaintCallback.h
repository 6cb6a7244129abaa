#pragma once

#include <functional>

namespace platform {

// Asks the window system to repaint a control later, on the thread that
// owns the window. It is called from worker threads (the animation thread),
// so an implementation must only post a request (never paint, never touch
// the window directly) and must be safe to call from any thread. It must
// not block on the user-interface thread either: a thread that stops the
// worker waits for it while holding the user-interface thread.
using RepaintCallback = std::function<void()>;

}  // namespace platform
