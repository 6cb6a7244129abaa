#pragma once

#include <memory>
#include <string>

#include "platform/ISerialPort.h"
#include "sim/CInstrumentSim.h"

namespace cli {

// The simulated instrument of `upload --simulate` and how the upload reaches
// it. Where the system has pseudo-terminals (posix/SimulatedInstrument.cpp)
// the upload opens the slave with the system's port, a real tty; elsewhere
// (win32/SimulatedInstrument.cpp) the simulator is the far end of an
// in-memory line and the upload gets that line's device end.
class CSimulatedInstrument {
public:
    // Throws std::exception naming what failed.
    explicit CSimulatedInstrument(const sim::SimOptions& options = {});
    ~CSimulatedInstrument();

    sim::CInstrumentSim& simulator() { return *m_simulator; }
    // What the upload opens.
    const std::string& portPath() const { return m_portPath; }
    // The port to open it with; none: the system's.
    std::unique_ptr<platform::ISerialPort> makePort();

private:
    struct Line;
    std::unique_ptr<Line> m_line;
    std::unique_ptr<sim::CInstrumentSim> m_simulator;
    std::string m_portPath;
};

}  // namespace cli
