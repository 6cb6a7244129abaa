#pragma once

#include <atomic>

#include "sim/ISimLine.h"
#include "sim/posix/CPseudoTerminal.h"

namespace sim {

// The simulator's line as a pseudo-terminal: the host opens the slave as its
// serial port (a real tty, with the system's serial driver between), the
// simulator keeps the master. Linux reflects the slave's settings on the
// master, so the host's bit rate and format can be checked.
class CPtyLine final : public ISimLine {
public:
    CPtyLine();  // throws std::system_error naming the failing step
    ~CPtyLine() override;

    const std::string& hostPath() const override { return m_pty.slavePath(); }
    Read read(std::uint8_t* bytes, std::size_t capacity, std::size_t& count) override;
    std::size_t send(const std::uint8_t* bytes, std::size_t count) override;
    Wait waitForHost(int timeoutMs) override;
    // A write to a pipe: safe in a signal handler.
    void wake() override;
    void hostArrived() override { m_pty.releaseSlave(); }
    void hangUp() override;
    unsigned speed() const override { return m_pty.speed(); }
    std::string settingsProblem() const override { return m_pty.settingsProblem(); }

private:
    CPseudoTerminal m_pty;
    // The master as the waiting thread sees it (-1 once hung up): the wait
    // runs beside the reads and the hang-up of another thread.
    std::atomic<int> m_watched{-1};
    int m_wake[2] = {-1, -1};  // wake() writes here to end the poll
};

}  // namespace sim
