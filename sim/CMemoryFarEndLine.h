#pragma once

#include <atomic>
#include <vector>

#include "platform/CMemoryPort.h"
#include "sim/ISimLine.h"

namespace sim {

// The simulator's line as the far end of an in-memory serial line, for
// systems without pseudo-terminals: the host takes farEnd().makePort() as
// its port in the same process. The line shows the settings the host set;
// raw mode and XON/XOFF it does not model.
class CMemoryFarEndLine final : public ISimLine {
public:
    // `path`: the one name the device end opens (and hostPath()); empty: any.
    explicit CMemoryFarEndLine(platform::CClock& clock = platform::systemClock(),
                               std::string path = {});

    platform::CMemoryFarEnd& farEnd() { return m_farEnd; }

    const std::string& hostPath() const override { return m_path; }
    Read read(std::uint8_t* bytes, std::size_t capacity, std::size_t& count) override;
    std::size_t send(const std::uint8_t* bytes, std::size_t count) override;
    Wait waitForHost(int timeoutMs) override;
    void wake() override { m_woken.store(true); }
    void hostArrived() override { m_arrived = true; }
    void hangUp() override;
    unsigned speed() const override;
    std::string settingsProblem() const override;

private:
    std::string m_path;
    platform::CMemoryFarEnd m_farEnd;
    std::vector<std::uint8_t> m_taken;  // received, not yet read
    bool m_arrived = false;
    bool m_gone = false;
    // Whether the host had the line open at the last read; the waiting
    // thread looks at it.
    std::atomic<bool> m_sawOpen{false};
    std::atomic<bool> m_woken{false};
};

}  // namespace sim
