#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/posix/CPseudoTerminal.h"

// Pseudo-terminals made by a test: the only serial devices a test opens.
namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Writes all of `bytes` to a descriptor; false when not all went.
bool writeBytes(int fd, const Bytes& bytes);
// Reads from a non-blocking descriptor until `count` bytes came or `limit`
// of real time passed (with no limit: what is there now). Each look waits in
// poll() first, which also has the terminal layer hand over what the other
// end has just written.
Bytes readBytes(int fd, std::size_t count, std::chrono::milliseconds limit);

// A pseudo-terminal whose slave the code under test opens as its serial
// port, untouched before (the system's settings, no other opener); the test
// plays the far end on the master.
class CPtyPair : public sim::CPseudoTerminal {
public:
    CPtyPair() : CPseudoTerminal(Slave::Untouched) {}

    void send(const Bytes& bytes);  // throws when not all of them went
    // What arrives until `count` bytes came or `timeoutMs` passed.
    Bytes receive(std::size_t count, int timeoutMs = 2000);
    // Whatever arrives within `quietMs` (for checking that nothing more came).
    Bytes drain(int quietMs = 30) { return receive(1 << 20, quietMs); }
};

}  // namespace testsupport
