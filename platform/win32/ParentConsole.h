#pragma once

namespace platform::win32 {

// A program of the window subsystem starts without a console: what it writes
// to standard output goes nowhere unless a stream was handed to it (a
// redirect to a file or a pipe). For each of standard output and standard
// error that has no valid handle, this attaches to the console of the
// program that started it, when it has one, and points the stream there. A
// redirected stream is kept as it is.
void useParentConsole();

}  // namespace platform::win32
