// The simulator on real time on a busy machine: its reads of the host's
// bytes may come late, which must not turn a correct upload into a breach,
// while a pause the host really cuts must still be caught.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "sim/CInstrumentSim.h"
#include "tests/sim/CpuLoad.h"
#include "tests/sim/HostScript.h"
#include "tests/support/PtyHost.h"
#include "tests/support/WaitUntil.h"

using namespace simtest;
using std::chrono::milliseconds;
using testsupport::CPtyHost;
using SteadyClock = std::chrono::steady_clock;

namespace {

enum class Pacing {
    // Each pause slept after the write, as the tool does: a late wake-up
    // of the host makes the pause longer.
    AfterEachWrite,
    // Each write at its planned time from the first: a late wake-up of the
    // host delays one byte and shortens the pause after it again, so only
    // the cut that the script plants is a real one.
    Planned,
};

// Each run of bytes without pauses between them in one write; each pause
// starts once the write has left the line at 19200 bit/s.
void play(CPtyHost& host, const std::vector<Sent>& script, Pacing pacing)
{
    auto planned = SteadyClock::now();
    std::vector<std::uint8_t> chunk;
    for (std::size_t i = 0; i < script.size(); ++i) {
        chunk.push_back(script[i].byte);
        if (script[i].pauseMs == 0 && i + 1 < script.size()) {
            continue;
        }
        ASSERT_TRUE(host.write(chunk)) << "write of byte " << i + 1;
        const auto pause = milliseconds(lineMsOf(chunk.size()) + script[i].pauseMs);
        chunk.clear();
        planned += pause;
        if (pacing == Pacing::Planned) {
            std::this_thread::sleep_until(planned);
        } else {
            std::this_thread::sleep_for(pause);
        }
    }
}

class SimulatorUnderLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CpuLoad::available()) {
            GTEST_SKIP() << "stress-ng is not installed (it is in scripts/deps/sim.list): "
                            "no load to run the simulator under";
        }
        m_load = std::make_unique<CpuLoad>();
    }

    // A session of the simulator on a thread of its own (on the loaded
    // cores, as the host); what it saw once it has noticed the host's close.
    sim::SimReport session(const std::vector<Sent>& script, Pacing pacing,
                           sim::SimOptions options = {})
    {
        sim::CInstrumentSim instrument(platform::systemClock(), options);
        instrument.start();
        {
            CPtyHost host(instrument.slavePath());
            play(host, script, pacing);
        }
        // The close ends the session and has the pause before it checked;
        // join() would end it at once without that check.
        testsupport::waitUntil([&] { return instrument.finished(); }, std::chrono::seconds(10),
                               milliseconds(10));
        instrument.join();
        return instrument.report();
    }

    std::unique_ptr<CpuLoad> m_load;
};

constexpr std::size_t kByte24 = 23;  // connect byte 24 (0xFF), 100 ms after it

// With the options of `tarnel-cli upload --simulate`.
TEST_F(SimulatorUnderLoad, CorrectUploadHasNoViolation)
{
    const std::vector<TestPage> pages{makePage(0x0100), makePage(0x0101), makePage(0x0102),
                                      makePage(0x0103)};
    auto report = session(upload(pages), Pacing::AfterEachWrite);
    EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
    EXPECT_TRUE(report.completed);
    EXPECT_EQ(report.pages.size(), pages.size());
}

TEST_F(SimulatorUnderLoad, PauseCutBy15MsIsStillCaught)
{
    auto script = connectBytes();
    script.resize(kByte24 + 3);
    script[kByte24].pauseMs -= 15;
    // No tolerance: a read of the next byte a few ms late would hide the
    // cut inside it, and only the excuse for late reads is under test here.
    sim::SimOptions options;
    options.toleranceMs = 0;
    auto report = session(script, Pacing::Planned, options);
    EXPECT_NE(joined(report.violations).find("pause after connect byte 24 (0xFF) was "),
              std::string::npos)
        << joined(report.violations);
}

}  // namespace
