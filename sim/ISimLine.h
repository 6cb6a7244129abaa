#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// The simulator's end of the line to the host, whatever carries it: a
// pseudo-terminal whose slave the host opens as its serial port, or the far
// end of an in-memory line whose device end the host takes in-process.
//
// One thread at a time reads, writes and looks at the settings; wake() may
// come from any thread (and from a signal handler where the line says so).
class ISimLine {
public:
    enum class Read { More, Empty, Closed };
    enum class Wait { Input, Woken, TimedOut };

    virtual ~ISimLine() = default;

    // The name the host opens (the slave's path; empty for an in-memory line).
    virtual const std::string& hostPath() const = 0;

    // Takes up to `capacity` bytes the host has sent. More with `count` set;
    // Empty when none is there now; Closed once the host has let go of a line
    // it had sent on (or the line is gone).
    virtual Read read(std::uint8_t* bytes, std::size_t capacity, std::size_t& count) = 0;
    // Sends `bytes` to the host; fewer than all of them went when the host
    // has closed the line.
    virtual std::size_t send(const std::uint8_t* bytes, std::size_t count) = 0;

    // Waits until the host sends or lets go, wake() is called (Woken, which
    // stays until the line ends) or `timeoutMs` pass (-1: no limit).
    virtual Wait waitForHost(int timeoutMs) = 0;
    virtual void wake() = 0;

    // The host has sent its first bytes: a line that held itself open for
    // the host lets go, so that the host's close ends it.
    virtual void hostArrived() = 0;
    // The line goes dead, as when an adapter is unplugged.
    virtual void hangUp() = 0;

    // The bit rate the host set, 0 when unknown; and what else of the line
    // settings differs from 8N1, raw, no XON/XOFF (empty if nothing).
    virtual unsigned speed() const = 0;
    virtual std::string settingsProblem() const = 0;
};

}  // namespace sim
