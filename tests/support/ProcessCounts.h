#pragma once

// What this process holds, for tests that check that nothing is left
// behind: a descriptor not closed, a thread not joined.
namespace testsupport {

int openDescriptors();
// Threads, the main one included. A joined thread is listed until it has
// finished exiting, a moment after its join returned.
int threadCount();

}  // namespace testsupport
