#include "cli/upload/SimulatedInstrument.h"

#include "platform/Clock.h"
#include "sim/CMemoryFarEndLine.h"

namespace cli {

namespace {

// The name the in-memory line answers to, as a device path (the upload
// takes a name that is no COMn only as a path): what the summary shows.
constexpr const char* kLineName = "\\\\.\\simulator";

}  // namespace

// Windows has no pseudo-terminals: the simulator plays the far end of an
// in-memory line.
struct CSimulatedInstrument::Line {
    sim::CMemoryFarEndLine* farEnd = nullptr;  // owned by the simulator
};

CSimulatedInstrument::CSimulatedInstrument(const sim::SimOptions& options)
    : m_line(std::make_unique<Line>())
{
    auto line = std::make_unique<sim::CMemoryFarEndLine>(platform::systemClock(), kLineName);
    m_line->farEnd = line.get();
    m_simulator =
        std::make_unique<sim::CInstrumentSim>(platform::systemClock(), options, std::move(line));
    m_portPath = kLineName;
}

CSimulatedInstrument::~CSimulatedInstrument() = default;

std::unique_ptr<platform::ISerialPort> CSimulatedInstrument::makePort()
{
    return m_line->farEnd->farEnd().makePort();
}

}  // namespace cli
