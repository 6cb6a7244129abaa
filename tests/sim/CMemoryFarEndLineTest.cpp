// The simulator on the far end of an in-memory line (upload --simulate where
// the system has no pseudo-terminals): the same boot loader as on a pty, and
// the line's own part, the host's settings, its close and the hang-up.
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "sim/CInstrumentSim.h"
#include "sim/CMemoryFarEndLine.h"
#include "tests/sim/HostScript.h"
#include "tests/support/WaitUntil.h"

using namespace simtest;

namespace {

constexpr const char* kPath = "\\\\.\\simulator";

// A simulator on an in-memory line, and the host's end of that line.
struct MemoryInstrument {
    explicit MemoryInstrument(platform::CClock& clock, sim::SimOptions options = {})
    {
        auto made = std::make_unique<sim::CMemoryFarEndLine>(clock, kPath);
        line = made.get();
        instrument = std::make_unique<sim::CInstrumentSim>(clock, options, std::move(made));
        host = line->farEnd().makePort();
    }
    sim::CMemoryFarEndLine* line = nullptr;
    std::unique_ptr<sim::CInstrumentSim> instrument;
    std::unique_ptr<platform::CMemoryPort> host;
};

struct LineRun {
    std::vector<std::uint8_t> fromSim;
    bool lineGone = false;
    std::size_t bytesWritten = 0;
};

// Plays the host's script on the device end: each run of bytes without
// pauses in one write, then the pause from the end of its line time; closes
// the port at the end.
LineRun play(MemoryInstrument& m, platform::CVirtualClock& clock, const std::vector<Sent>& script,
             platform::LineSettings settings = {19200, 8, 0, 0})
{
    LineRun run;
    EXPECT_TRUE(m.host->open(kPath)) << m.host->lastError();
    EXPECT_TRUE(m.host->setLine(settings)) << m.host->lastError();
    // Virtual time: the simulator handles what has arrived before time
    // moves on.
    clock.setSleepHook([&](std::uint32_t ms) { m.instrument->drain(ms); });
    std::vector<std::uint8_t> chunk;
    for (std::size_t i = 0; i < script.size(); ++i) {
        chunk.push_back(script[i].byte);
        if (script[i].pauseMs == 0 && i + 1 < script.size()) {
            continue;
        }
        const std::size_t written = m.host->write(chunk.data(), chunk.size(), 1000);
        run.bytesWritten += written;
        if (written < chunk.size()) {
            run.lineGone = true;
            break;
        }
        const std::uint32_t lineMs = lineMsOf(chunk.size(), settings.baudRate);
        chunk.clear();
        clock.sleep(lineMs + script[i].pauseMs);
        std::uint8_t got[64];
        for (std::size_t n; (n = m.host->readQueued(got, sizeof got)) > 0;) {
            run.fromSim.insert(run.fromSim.end(), got, got + n);
        }
    }
    m.host->close();
    m.instrument->drain();
    clock.setSleepHook(nullptr);
    return run;
}

const std::vector<TestPage> kLinePages{makePage(0x0100), makePage(0x0101)};

TEST(CMemoryFarEndLine, HealthyUploadIsAnsweredRecordedAndEndsWithTheHostsClose)
{
    platform::CVirtualClock clock{5000};
    MemoryInstrument m(clock);
    EXPECT_EQ(m.instrument->slavePath(), kPath);
    const LineRun run = play(m, clock, upload(kLinePages));

    const sim::SimReport report = m.instrument->report();
    std::vector<std::pair<int, std::vector<std::uint8_t>>> received;
    for (const sim::ReceivedPage& page : report.pages) {
        received.emplace_back(page.page, page.data);
    }
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> sent{
        {kLinePages[0].page, kLinePages[0].data}, {kLinePages[1].page, kLinePages[1].data}};
    EXPECT_EQ(received, sent);
    EXPECT_EQ(run.fromSim, std::vector<std::uint8_t>{0xB0}) << "the answer, once";
    EXPECT_TRUE(report.completed && m.instrument->finished()) << "the host's close ends it";
    EXPECT_EQ(report.violations, std::vector<std::string>{}) << joined(report.violations);
    EXPECT_EQ(report.lineSpeeds, std::vector<unsigned>{19200});
}

TEST(CMemoryFarEndLine, OpenAndCloseWithoutBytesDoesNotEndTheSession)
{
    platform::CVirtualClock clock{5000};
    MemoryInstrument m(clock);
    ASSERT_TRUE(m.host->open(kPath));
    EXPECT_TRUE(m.host->close());  // a port scan opens and closes the port
    EXPECT_TRUE(m.instrument->drain());
    EXPECT_FALSE(m.instrument->finished());
    play(m, clock, upload({}));
    EXPECT_TRUE(m.instrument->report().completed);
}

TEST(CMemoryFarEndLine, HostsLineSettingsAreChecked)
{
    struct Case {
        platform::LineSettings settings;
        const char* violation;
    };
    for (const Case& c : {Case{{9600, 8, 0, 0}, "byte 1 arrived at 9600 bit/s, 19200 expected"},
                          Case{{19200, 7, 2, 0},
                               "byte 1 arrived with line settings: not 8 data "
                               "bits, parity on"},
                          Case{{19200, 8, 0, 2}, "two stop bits"}}) {
        platform::CVirtualClock clock{5000};
        MemoryInstrument m(clock);
        play(m, clock, upload({}), c.settings);
        const std::string violations = joined(m.instrument->report().violations);
        EXPECT_NE(violations.find(c.violation), std::string::npos) << violations;
    }
}

TEST(CMemoryFarEndLine, HangUpAfterPagesTakesTheLineAway)
{
    platform::CVirtualClock clock{5000};
    sim::SimOptions options;
    options.hangupAfterPages = 1;
    MemoryInstrument m(clock, options);
    const LineRun run = play(m, clock, upload(kLinePages));
    EXPECT_TRUE(run.lineGone);
    EXPECT_EQ(run.bytesWritten, 40u + 260u) << "the connect and the first page's packet";
    EXPECT_EQ(m.instrument->report().pages.size(), 1u);
    EXPECT_FALSE(m.host->open(kPath)) << "a line that is gone has no device";
}

// On its own thread (as upload --simulate runs it): the host's close ends
// the session without a stop, and a stop ends a wait for a host that never
// came.
TEST(CMemoryFarEndLine, ThreadEndsWithTheHostsCloseOrItsStop)
{
    MemoryInstrument m(platform::systemClock());
    m.instrument->start();
    ASSERT_TRUE(m.host->open(kPath));
    const std::uint8_t bytes[] = {0xB1, 0xB2};
    ASSERT_EQ(m.host->write(bytes, sizeof bytes, 1000), sizeof bytes);
    ASSERT_TRUE(m.host->close());
    EXPECT_TRUE(testsupport::waitUntil([&] { return m.instrument->finished(); }))
        << "the session did not end with the host's close";
    m.instrument->join();
    EXPECT_NE(joined(m.instrument->report().violations).find("byte 2 is 0xB2, expected 0xB1"),
              std::string::npos)
        << joined(m.instrument->report().violations);

    MemoryInstrument idle(platform::systemClock());
    idle.instrument->start();
    const auto before = std::chrono::steady_clock::now();
    idle.instrument->join();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(idle.instrument->finished());
}

}  // namespace
