#pragma once

#include <string>

namespace sim {

// A pseudo-terminal pair: the simulator keeps the master, the host opens the
// slave as its serial port. The slave starts in raw mode.
class CPseudoTerminal {
public:
    // How the slave starts. The simulator opens it, holds it and makes it
    // raw; a test of the code that opens the port leaves it untouched (never
    // opened here, the system's settings), so that code is its only opener,
    // as with a real device.
    enum class Slave { RawAndHeld, Untouched };

    // Throws std::system_error naming the failing step.
    explicit CPseudoTerminal(Slave slave = Slave::RawAndHeld);
    ~CPseudoTerminal();

    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    int master() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

    // While the simulator holds a slave descriptor of its own, the master
    // reports no hang-up before the host has opened the port. Let go of it
    // once the host is there, so that the host's close shows as a hang-up.
    void releaseSlave();
    // The line goes dead, as when an adapter is unplugged.
    void closeMaster();

    // The bit rate the host set on the slave (Linux reflects the slave's
    // settings on the master), 0 when unknown; and a text of what else of
    // the line settings differs from 8N1, raw, no XON/XOFF (empty if none).
    unsigned speed() const;
    std::string settingsProblem() const;

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

}  // namespace sim
