#include "cli/upload/SimulatedInstrument.h"

#include "platform/Clock.h"

namespace cli {

struct CSimulatedInstrument::Line {};

CSimulatedInstrument::CSimulatedInstrument(const sim::SimOptions& options)
    : m_simulator(std::make_unique<sim::CInstrumentSim>(platform::systemClock(), options)),
      m_portPath(m_simulator->slavePath())
{
}

CSimulatedInstrument::~CSimulatedInstrument() = default;

std::unique_ptr<platform::ISerialPort> CSimulatedInstrument::makePort()
{
    return nullptr;
}

}  // namespace cli
