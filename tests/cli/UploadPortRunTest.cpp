// The command line's upload routine as it maps the upload run: the
// observer's events, the trace's notes and what reached the instrument, for
// a whole upload, a silent instrument, an interrupt before the start and
// interrupts in the closing sequence's pauses.
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/upload/UploadPort.h"
#include "cli/upload/UploadTrace.h"
#include "platform/VirtualClock.h"
#include "sim/CInstrumentSim.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/PacedInstrument.h"
#include "tests/support/UploadEvents.h"

using cli::CUploadTrace;
using cli::IUploadObserver;
using cli::PortResult;
using cli::UploadFailure;
using cli::uploadToPort;

namespace {

// The virtual clock, with an interrupt that comes at the start of one
// pause: the `nth` pause of `ms`.
class CInterruptingClock final : public platform::CClock {
public:
    CInterruptingClock(platform::CVirtualClock& clock, std::atomic<bool>& interrupted,
                       std::uint32_t ms, int nth)
        : m_clock(clock), m_interrupted(interrupted), m_ms(ms), m_left(nth)
    {
    }
    std::uint32_t tickCount() override { return m_clock.tickCount(); }
    void sleep(std::uint32_t ms) override
    {
        if (ms == m_ms && --m_left == 0) {
            m_interrupted.store(true);
        }
        m_clock.sleep(ms);
    }
    bool followsRealTime() const override { return m_clock.followsRealTime(); }

private:
    platform::CVirtualClock& m_clock;
    std::atomic<bool>& m_interrupted;
    std::uint32_t m_ms;
    int m_left;
};

// The virtual clock, on a machine that sleeps for `heldMs` in the `nth`
// pause of at least `ms` (a laptop suspended mid-upload).
class CSuspendingClock final : public platform::CClock {
public:
    CSuspendingClock(platform::CVirtualClock& clock, std::uint32_t ms, int nth,
                     std::uint32_t heldMs)
        : m_clock(clock), m_ms(ms), m_left(nth), m_heldMs(heldMs)
    {
    }
    std::uint32_t tickCount() override { return m_clock.tickCount(); }
    void sleep(std::uint32_t ms) override
    {
        if (ms >= m_ms && --m_left == 0) {
            m_clock.advance(m_heldMs);
        }
        m_clock.sleep(ms);
    }
    bool followsRealTime() const override { return m_clock.followsRealTime(); }

private:
    platform::CVirtualClock& m_clock;
    std::uint32_t m_ms;
    int m_left;
    std::uint32_t m_heldMs;
};

struct InterruptAt {
    std::uint32_t ms = 0;  // none
    int nth = 0;
};

// The notes of a trace file ("<us> <port> # <text>"), without the time.
std::vector<std::string> notesOf(const std::string& path)
{
    std::vector<std::string> notes;
    std::istringstream in(testsupport::readFile(path));
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find(" # "); at != std::string::npos) {
            notes.push_back(line.substr(at + 3));
        }
    }
    return notes;
}

class UploadPortRun : public ::testing::Test {
protected:
    // Uploads a file of two pages into a simulated instrument on the virtual
    // clock; the instrument takes the bytes before each pause, which lasts
    // until the link's reader has handled what it sent.
    PortResult upload(sim::SimOptions options, bool interruptFirst = false, InterruptAt at = {},
                      std::uint32_t suspendedMs = 0)
    {
        testsupport::writeFile(m_file, testsupport::writeS2Records(
                                           {{0x020000, std::vector<std::uint8_t>(512, 0x33)}}));
        const std::string bytes = testsupport::readFile(m_file);
        if (!m_replacement.empty()) {
            testsupport::writeFile(m_file, m_replacement);  // after it was read
        }
        platform::CVirtualClock clock;
        sim::CInstrumentSim instrument(clock, options);
        m_device = instrument.slavePath();
        const testsupport::CPacedInstrument pacing(clock, instrument);
        std::atomic<bool> interrupted{interruptFirst};
        CInterruptingClock interrupting(clock, interrupted, at.ms, at.nth);
        // The suspend comes in the pause after the first page's packet: the
        // fourth of 200 ms or more, after the connect's three of 1000 ms.
        CSuspendingClock suspending(clock, 200, 4, suspendedMs);
        PortResult result;
        {
            CUploadTrace trace(m_tracePath);
            platform::CClock* paced =
                suspendedMs ? static_cast<platform::CClock*>(&suspending) : &interrupting;
            result =
                uploadToPort("sim", m_device, m_file, bytes, m_events, &trace, interrupted, *paced);
        }
        instrument.drain();
        instrument.close();
        m_report = instrument.report();
        m_interrupted = interrupted.load();
        return result;
    }

    testsupport::TempDir m_dir;
    std::string m_file = m_dir.file("fw.mot");
    std::string m_tracePath = m_dir.file("trace.txt");
    std::string m_replacement;  // written over the file once its bytes are taken
    std::string m_device;
    testsupport::CUploadEvents m_events;
    sim::SimReport m_report;
    bool m_interrupted = false;  // the run was interrupted, whenever it was
};

TEST_F(UploadPortRun, WholeUploadReportsEveryStepAndTracesOpenAndClose)
{
    const PortResult result = upload({});
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.exitCode(), 0);
    EXPECT_EQ(result.pages, 2);
    EXPECT_EQ(result.pagesSent, 2);
    EXPECT_EQ(result.device, m_device);
    EXPECT_EQ(m_events.events,
              (std::vector<std::string>{"sim start 2", "sim connected", "sim page 1/2 512",
                                        "sim page 2/2 513", "sim done 2"}));
    EXPECT_EQ(notesOf(m_tracePath), (std::vector<std::string>{"opened " + m_device, "closed"}));
    EXPECT_TRUE(m_report.completed);
    EXPECT_EQ(m_report.pages.size(), 2u);
    EXPECT_TRUE(m_report.violations.empty()) << m_report.violations.front();
}

// What was read, checked and logged is what is sent: a file replaced since
// is not read again.
TEST_F(UploadPortRun, SendsTheBytesHandedOverNotWhatTheFileHoldsByThen)
{
    m_replacement = testsupport::writeS2Records({{0x050000, std::vector<std::uint8_t>(256, 0x44)}});
    const PortResult result = upload({});
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.pages, 2);
    ASSERT_EQ(m_report.pages.size(), 2u);
    for (const sim::ReceivedPage& page : m_report.pages) {
        EXPECT_EQ(page.data, std::vector<std::uint8_t>(256, 0x33)) << "page " << page.page;
    }
}

TEST_F(UploadPortRun, SilentInstrumentIsAnInstrumentErrorAfterTheWakeUp)
{
    sim::SimOptions silent;
    silent.silent = true;
    const PortResult result = upload(silent);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.exitCode(), 5);
    EXPECT_EQ(result.failure->id, 103);
    EXPECT_EQ(result.pagesSent, 0);
    EXPECT_EQ(m_events.events,
              (std::vector<std::string>{"sim start 2", "sim failure 103/103 exit 5"}));
    const std::vector<std::string> notes = notesOf(m_tracePath);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "opened " + m_device);
    EXPECT_TRUE(notes[1].starts_with("failed: Could not connect to device. (no answer 0xB0"))
        << notes[1];
    EXPECT_EQ(m_report.bytes, 20u);
}

// The machine slept for a minute in the pause after the first page's
// packet: the instrument may have given up meanwhile, so the upload is not
// done but fails as the instrument's (exit 5) with the held-up message, the
// page whose packet went out counted.
TEST_F(UploadPortRun, MachineThatSleptMidUploadIsHeldUpNotDone)
{
    const PortResult result = upload({}, false, {}, 60000);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.exitCode(), 5);
    EXPECT_EQ(result.failure->id, 114);
    EXPECT_NE(
        result.failure->detail.find("the 140 ms pause after the packet of page 0x0200 lasted"),
        std::string::npos)
        << result.failure->detail;
    EXPECT_EQ(result.pagesSent, 1);
    EXPECT_EQ(m_events.events,
              (std::vector<std::string>{"sim start 2", "sim connected", "sim page 1/2 512",
                                        "sim failure 114/114 exit 5"}));
}

// An interrupt that came before the run began: no port is opened and not a
// byte is sent; the events are those of any interrupted port.
TEST_F(UploadPortRun, InterruptBeforeTheStartTouchesNoPort)
{
    const PortResult result = upload({}, true);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.exitCode(), 130);
    EXPECT_EQ(result.failure->detail, "Interrupted before the upload was complete.");
    EXPECT_EQ(result.device, "");
    EXPECT_EQ(m_events.events,
              (std::vector<std::string>{"sim start 2", "sim failure 0/0 exit 130"}));
    EXPECT_EQ(notesOf(m_tracePath),
              (std::vector<std::string>{"failed: Interrupted before the upload was complete."}));
    EXPECT_EQ(m_report.bytes, 0u);
}

// The closing sequence is 70 (a 15 ms pause) then FD (1000 ms), each pause
// a millisecond longer on this clock for its byte's line time. An
// interrupt in the last pause comes when the instrument has every byte: the
// run is done, and nothing is started after it. One in the pause before
// stops the run short of FD. (The connect sequence has two 15 ms and three
// 1000 ms pauses before: erase is two bytes.)
struct ClosingInterruptCase {
    const char* name;
    InterruptAt at;
    bool done;
};

void PrintTo(const ClosingInterruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadPortClosingInterrupt : public UploadPortRun,
                                   public ::testing::WithParamInterface<ClosingInterruptCase> {};

TEST_P(UploadPortClosingInterrupt, EndsAsDoneOnlyOnceTheLastPauseHasBegun)
{
    const ClosingInterruptCase& c = GetParam();
    const PortResult result = upload({}, false, c.at);
    ASSERT_TRUE(m_interrupted) << "no pause of " << c.at.ms << " ms came";
    EXPECT_EQ(result.pagesSent, 2);
    EXPECT_EQ(m_report.pages.size(), 2u);
    if (c.done) {
        EXPECT_FALSE(result.failure) << result.failure->detail;
        EXPECT_EQ(result.exitCode(), 0);
        EXPECT_EQ(m_events.events.back(), "sim done 2");
        EXPECT_EQ(notesOf(m_tracePath), (std::vector<std::string>{"opened " + m_device, "closed"}));
        EXPECT_TRUE(m_report.completed);
    } else {
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.exitCode(), 130);
        EXPECT_EQ(m_events.events.back(), "sim failure 0/0 exit 130");
        EXPECT_FALSE(m_report.completed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, UploadPortClosingInterrupt,
    ::testing::Values(ClosingInterruptCase{"LastPauseAfterFD", {1001, 4}, true},
                      ClosingInterruptCase{"PauseBeforeFD", {16, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
