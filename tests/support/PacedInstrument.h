#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include <sys/types.h>

#include "platform/VirtualClock.h"
#include "sim/CInstrumentSim.h"

namespace testsupport {

// An upload into a simulated instrument on a virtual clock, with the host's
// pauses as long as the instrument needs. The pauses take no time, so
// before each pause of the uploading thread (the one that made this) the
// instrument takes the host's bytes, and the pause then lasts until the
// link's reader has handled what the instrument sent: it has paused once
// per byte taken and waits in poll() again, so it has also noted the
// answer (which comes last, after any noise). The reader's own pauses only
// count. On the one time line of the virtual clock the reader's pauses add
// to the host's.
class CPacedInstrument {
public:
    // `afterPause`, if given, runs on the uploading thread after each of its
    // pauses has waited, with the pause's length.
    CPacedInstrument(platform::CVirtualClock& clock, sim::CInstrumentSim& instrument,
                     std::function<void(std::uint32_t ms)> afterPause = {});
    ~CPacedInstrument();  // the clock's hook goes
    CPacedInstrument(const CPacedInstrument&) = delete;
    CPacedInstrument& operator=(const CPacedInstrument&) = delete;

    // The reader did not catch up within 10 s of real time once; no pause
    // waits for it after that.
    bool stuck() const { return m_stuck.load(); }

private:
    void onPause(std::uint32_t ms);

    platform::CVirtualClock& m_clock;
    sim::CInstrumentSim& m_instrument;
    std::function<void(std::uint32_t)> m_afterPause;
    const std::thread::id m_uploader = std::this_thread::get_id();
    std::atomic<std::size_t> m_readerTook{0};
    std::atomic<pid_t> m_reader{0};
    std::atomic<bool> m_stuck{false};
};

}  // namespace testsupport
