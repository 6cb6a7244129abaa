// One upload run over an in-memory serial line on the virtual clock: the
// order of the observer's calls and of what the programmer did to the line
// between them, for a run that goes through and for every way one fails or
// is cancelled.
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/CTarnelDoc.h"
#include "firmware/CRecordDispatcher.h"
#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CUploadRun.h"
#include "protocol/Messages.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/UploadBytes.h"
#include "tests/support/WaitUntil.h"

using app::CTarnelDoc;
using firmware::CRecordDispatcher;
using firmware::DataBlock;
using protocol::CDeviceProgrammer;
using protocol::CUploadRun;
using protocol::IUploadRunObserver;
using protocol::RunError;
using protocol::RunStep;
using transport::CKoraComm;

namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;
using testsupport::waitUntil;

constexpr const char* kPath = "/memory/run";
using testsupport::kConnectBytes;
using testsupport::kFinishBytes;
using testsupport::kPageBytes;
using testsupport::kPageProgress;
using testsupport::kWakeUpBytes;

const char* nameOf(RunStep step)
{
    switch (step) {
        case RunStep::OpenPort:
            return "OpenPort";
        case RunStep::ConfigurePort:
            return "ConfigurePort";
        case RunStep::StartListening:
            return "StartListening";
        case RunStep::Connect:
            return "Connect";
        case RunStep::SendPages:
            return "SendPages";
        case RunStep::Finish:
            return "Finish";
        case RunStep::StopListening:
            return "StopListening";
        case RunStep::RestorePort:
            return "RestorePort";
        case RunStep::ClosePort:
            return "ClosePort";
    }
    return "?";
}

// A run of a three-page file into a scripted boot loader. The observer logs
// every call with what the line saw by then: "closed", or "open" or
// "listening" (the link's reader runs) at the rate in force, and the bytes
// the far end has received.
class UploadRun : public ::testing::Test, public IUploadRunObserver {
protected:
    void SetUp() override
    {
        const std::string file = m_dir.file("fw.mot");
        testsupport::writeFile(file, testsupport::writeS2Records(
                                         {{0x010000, std::vector<std::uint8_t>(3 * 256, 0x5A)}}));
        m_doc.OnOpenDocument(file);
        ASSERT_TRUE(m_doc.m_image);
        ASSERT_EQ(m_doc.m_image->blockCount(CUploadRun::kPageRecordType), 3);
        m_programmer.setDocument(&m_doc);
        m_clock.setSleepHook([this](std::uint32_t ms) { onPause(ms); });
    }
    void TearDown() override { m_programmer.shutdown(); }

    bool run(const CRecordDispatcher* image = nullptr, bool useDocument = true)
    {
        CUploadRun upload(m_programmer, useDocument ? m_doc.m_image.get() : image, *this,
                          [this] { return m_cancel(); });
        const bool ok = m_label.empty() ? upload.run(kPath) : upload.run(kPath, m_label);
        m_pagesSent = upload.pagesSent();
        m_log.push_back(std::string("-> ") + (ok ? "true" : "false") + " | " + line());
        return ok;
    }

    // What the line shows now.
    std::string line()
    {
        const bool open = m_far.deviceOpen();
        CKoraComm* link = m_programmer.link();
        std::string state = !open ? "closed" : link && link->readerRunning() ? "listening" : "open";
        if (open) {
            state += " " + std::to_string(m_far.lineSettings().baudRate);
        }
        return state + " " + std::to_string(m_far.writtenCount()) + "B";
    }

    void stepStarted(RunStep step) override { say(nameOf(step)); }
    void portOpened() override { say("portOpened"); }
    void connected() override { say("connected"); }
    void pageDone(int index, const DataBlock& page, int progressIncrement) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "page %d (0x%02X%02X) +%d", index, page.address[1],
                      page.address[0], progressIncrement);
        say(text);
        ++m_pagesDone;
    }
    void errorRaised(const RunError& error) override
    {
        say("error " + std::to_string(error.id) + "/" + std::to_string(error.raisedId) + " at " +
            nameOf(error.step));
        m_errors.push_back(error);
    }
    void done() override { say("done"); }

    void say(const std::string& what)
    {
        m_log.push_back(what + " | " + line());
        if (m_onCall) {
            m_onCall(what);
        }
    }

    // On the run's thread, before each pause moves the time: the boot loader
    // answers once the wake-up commands are in, and the pause lasts until
    // the link's reader has handled the answer.
    void onPause(std::uint32_t ms)
    {
        if (std::this_thread::get_id() != m_runThread) {
            return;  // the reader's own pause after a byte
        }
        if (m_answers && !m_answered && m_far.writtenCount() >= kWakeUpBytes) {
            m_answered = true;
            ASSERT_TRUE(m_far.send({0xB0}));
            ASSERT_TRUE(waitUntil(
                [this] { return m_programmer.link() && m_programmer.link()->acknowledged(); }));
        }
        if (m_onPause) {
            m_onPause(ms);
        }
    }

    // The log from a fresh line through the whole transfer of `pages` pages.
    static Log transferred(int pages)
    {
        Log log = {
            "OpenPort | closed 0B",
            "portOpened | open 9600 0B",
            "ConfigurePort | open 9600 0B",
            "StartListening | open 19200 0B",
            "Connect | listening 19200 0B",
            "connected | listening 19200 40B",
            "SendPages | listening 19200 40B",
        };
        for (int i = 0; i < pages; ++i) {
            log.push_back("page " + std::to_string(i) + " (0x010" + std::to_string(i) + ") +" +
                          std::to_string(kPageProgress) + " | listening 19200 " +
                          std::to_string(kConnectBytes + (i + 1) * kPageBytes) + "B");
        }
        return log;
    }
    static Log join(Log a, const Log& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    testsupport::TempDir m_dir;
    CTarnelDoc m_doc{testsupport::failingBoxes()};
    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock, kPath};
    std::function<void()> m_pump;
    CDeviceProgrammer m_programmer{m_clock,
                                   [this] {
                                       if (m_pump) {
                                           m_pump();
                                       }
                                   },
                                   m_far.makePort()};
    std::string m_label;  // how the port is named in details; empty: by its path
    std::function<bool()> m_cancel = [] { return false; };
    std::function<void(const std::string&)> m_onCall;
    std::function<void(std::uint32_t)> m_onPause;
    bool m_answers = true;
    bool m_answered = false;
    std::thread::id m_runThread = std::this_thread::get_id();
    Log m_log;
    std::vector<RunError> m_errors;
    int m_pagesDone = 0;
    int m_pagesSent = 0;
};

constexpr std::size_t kWholeUpload = kConnectBytes + 3 * kPageBytes + kFinishBytes;

TEST_F(UploadRun, GoesThroughEveryStepInOrderAndEndsClosedAt9600)
{
    EXPECT_TRUE(run());
    const std::string end = std::to_string(kWholeUpload) + "B";
    EXPECT_EQ(m_log, join(transferred(3), {
                                              "Finish | listening 19200 820B",
                                              "StopListening | listening 19200 " + end,
                                              "RestorePort | open 19200 " + end,
                                              "ClosePort | open 9600 " + end,
                                              "done | closed " + end,
                                              "-> true | closed " + end,
                                          }));
    EXPECT_EQ(m_pagesSent, 3);
    EXPECT_TRUE(m_errors.empty());
    // The line as set: DTR up, 19200 8N1 for the transfer, then 9600 8N1.
    EXPECT_EQ(m_far.dtrRaises(), 1u);
    const std::vector<platform::LineSettings> settings = m_far.settingsApplied();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[0], (platform::LineSettings{19200, 8, 0, 0}));
    EXPECT_EQ(settings[1], (platform::LineSettings{9600, 8, 0, 0}));
    EXPECT_EQ(m_far.purges(), 0u);
    // Pages in index order, each packet 41, the page number low byte first, the data.
    const std::vector<std::uint8_t> got = m_far.receive();
    ASSERT_EQ(got.size(), kWholeUpload);
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = kConnectBytes + static_cast<std::size_t>(i) * kPageBytes;
        EXPECT_EQ(got[at], 0x41);
        EXPECT_EQ(got[at + 1], 0x00 + i);
        EXPECT_EQ(got[at + 2], 0x01);
        EXPECT_EQ(got[at + 3], 0x5A);
        EXPECT_EQ(got[at + kPageBytes - 1], 0x70);
    }
    EXPECT_EQ(got[kWholeUpload - 2], 0x70);
    EXPECT_EQ(got[kWholeUpload - 1], 0xFD);
}

TEST_F(UploadRun, WithoutPagesNothingIsOpened)
{
    // A file of a header and no data records.
    const std::string file = m_dir.file("empty.mot");
    testsupport::writeFile(file, testsupport::writeS2Records({}, {32, "header", "\r\n"}));
    CTarnelDoc doc(testsupport::failingBoxes());
    doc.OnOpenDocument(file);
    ASSERT_TRUE(doc.m_image);
    const CRecordDispatcher& empty = *doc.m_image;
    for (const bool none : {true, false}) {
        m_log.clear();
        m_errors.clear();
        EXPECT_FALSE(run(none ? nullptr : &empty, false));
        EXPECT_EQ(m_log, (Log{"error 113/113 at OpenPort | closed 0B", "-> false | closed 0B"}))
            << (none ? "no image" : "an image without pages");
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(protocol::messages::messageText(m_errors[0].id), "No firmware pages to upload.");
    }
    EXPECT_EQ(m_far.dtrRaises(), 0u);
}

// A port that cannot be opened. The desktop's OK goes on with the set-up and
// the transfer, which find no port; a caller whose predicate stops at the
// first error (the command line) gets that error alone.
TEST_F(UploadRun, PortThatCannotBeOpenedGoesOnOnlyWhileNotCancelled)
{
    m_far.refuseOpen("gone");
    EXPECT_FALSE(run());
    EXPECT_EQ(m_log, (Log{
                         "OpenPort | closed 0B",
                         "error 108/108 at OpenPort | closed 0B",
                         "ConfigurePort | closed 0B",
                         "error 110/110 at ConfigurePort | closed 0B",
                         "StartListening | closed 0B",
                         "Connect | closed 0B",
                         "error 112/112 at Connect | closed 0B",
                         "StopListening | closed 0B",
                         "-> false | closed 0B",
                     }));
    ASSERT_EQ(m_errors.size(), 3u);
    EXPECT_EQ(m_errors[0].detail, std::string(kPath) + ": gone");
    // No reader on a port that never opened is no fault of its own: the
    // transfer fails on the missing line, as the first byte does not go out.
    EXPECT_NE(m_errors[2].detail.find("not written"), std::string::npos) << m_errors[2].detail;

    m_log.clear();
    m_errors.clear();
    m_cancel = [this] { return !m_errors.empty(); };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_log, (Log{"OpenPort | closed 0B", "error 108/108 at OpenPort | closed 0B",
                          "-> false | closed 0B"}));
}

TEST_F(UploadRun, SilentBootLoaderIs103AfterTheWakeUpAndThePortStaysOpen)
{
    m_answers = false;
    EXPECT_FALSE(run());
    EXPECT_EQ(m_log, (Log{
                         "OpenPort | closed 0B",
                         "portOpened | open 9600 0B",
                         "ConfigurePort | open 9600 0B",
                         "StartListening | open 19200 0B",
                         "Connect | listening 19200 0B",
                         "error 103/103 at Connect | listening 19200 20B",
                         "StopListening | listening 19200 20B",
                         "-> false | open 19200 20B",
                     }));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_TRUE(m_errors[0].detail.ends_with(": nothing at all came")) << m_errors[0].detail;
    EXPECT_EQ(m_pagesDone, 0);
    // Releasing the port after a failed run is the caller's: nothing purged,
    // the rate not set back.
    EXPECT_EQ(m_far.purges(), 0u);
    EXPECT_EQ(m_far.settingsApplied().size(), 1u);
}

// A packet the driver takes only part of: 112 after the pages before it,
// which stay counted; no finish.
TEST_F(UploadRun, ShortPacketWriteIs112AndEndsTheTransfer)
{
    m_onCall = [this](const std::string& what) {
        if (what.starts_with("page 0 ")) {
            m_far.shortenNextWrite(100);
        }
    };
    EXPECT_FALSE(run());
    const std::string at = std::to_string(kConnectBytes + kPageBytes + 100) + "B";
    EXPECT_EQ(m_log, join(transferred(1), {
                                              "error 112/112 at SendPages | listening 19200 " + at,
                                              "StopListening | listening 19200 " + at,
                                              "-> false | open 19200 " + at,
                                          }));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].detail.find("wrote 100 of 259 packet bytes for page 0x0101"),
              std::string::npos)
        << m_errors[0].detail;
    EXPECT_EQ(m_pagesSent, 1);
}

// The link's last read timed out (a line error made the reader wait for a
// byte that never came): 111 "Timeout error" is shown, the raised id kept.
// The read's time-out is cut to 100 ms here, so that it strikes within the
// wake-up's own pauses.
TEST_F(UploadRun, TimeOutOfTheLinkReplacesTheRaisedId)
{
    m_answers = false;
    std::optional<std::uint32_t> struckAt;
    bool timedOut = false;
    m_onPause = [&](std::uint32_t) {
        if (!struckAt) {
            struckAt = m_clock.tickCount();
            const std::size_t waits = m_far.waits();
            m_programmer.setReadTimeout(100);
            m_far.injectLineError(1);
            // The reader takes the error and waits for a byte.
            ASSERT_TRUE(m_far.awaitWaits(waits + 2));
        } else if (!timedOut && m_clock.tickCount() - *struckAt > 100) {
            timedOut = true;
            ASSERT_TRUE(waitUntil([this] { return m_programmer.hasTimedOut() != 0; }));
        }
    };
    EXPECT_FALSE(run());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].id, protocol::messages::IDS_TIMEOUT);
    EXPECT_EQ(m_errors[0].raisedId, protocol::messages::IDS_CANNOT_CONNECT);
    EXPECT_EQ(m_errors[0].step, RunStep::Connect);
    EXPECT_EQ(m_log[5], "error 111/103 at Connect | listening 19200 20B");
}

// The cancellation predicate is asked before every step and every page.
TEST_F(UploadRun, CancelledBeforeAPageSendsNoMoreAndLeavesThePortOpen)
{
    m_cancel = [this] { return m_pagesDone == 2; };
    EXPECT_FALSE(run());
    const std::string at = std::to_string(kConnectBytes + 2 * kPageBytes) + "B";
    EXPECT_EQ(m_log, join(transferred(2), {
                                              "StopListening | listening 19200 " + at,
                                              "-> false | open 19200 " + at,
                                          }));
    EXPECT_EQ(m_pagesSent, 2);
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_far.settingsApplied().size(), 1u);
}

struct CancelCase {
    const char* name;
    const char* after;  // the observer call after which the predicate says stop
    Log log;            // the calls that follow `head` calls of a whole run
    std::size_t head;
    bool done = false;  // the transfer was whole before the stop
};
void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadRunCancelled : public UploadRun, public ::testing::WithParamInterface<CancelCase> {};

// Once the predicate says stop, no further step starts: the port is left as
// it is (the caller releases it), no error is raised, done never comes. A
// stop that comes once the finish is out still ends the run as a success.
TEST_P(UploadRunCancelled, StartsNothingMore)
{
    const CancelCase& c = GetParam();
    bool stop = *c.after == '\0';
    m_onCall = [&](const std::string& what) { stop = stop || what.starts_with(c.after); };
    m_cancel = [&] { return stop; };
    EXPECT_EQ(run(), c.done);
    Log whole = join(transferred(3), {"Finish | listening 19200 820B"});
    whole.resize(c.head);
    EXPECT_EQ(m_log, join(whole, c.log));
    EXPECT_TRUE(m_errors.empty());
}

const std::string kAfterConnect = std::to_string(kConnectBytes) + "B";
const std::string kAfterPages = std::to_string(kConnectBytes + 3 * kPageBytes) + "B";
const std::string kAfterFinish = std::to_string(kWholeUpload) + "B";

INSTANTIATE_TEST_SUITE_P(
    Steps, UploadRunCancelled,
    ::testing::Values(CancelCase{"BeforeTheRun", "", {"-> false | closed 0B"}, 0},
                      CancelCase{"AfterTheOpen", "portOpened", {"-> false | open 9600 0B"}, 2},
                      CancelCase{"AfterTheSetUp", "ConfigurePort", {"-> false | open 19200 0B"}, 3},
                      CancelCase{"DuringConnect",
                                 "Connect",
                                 {"StopListening | listening 19200 " + kAfterConnect,
                                  "-> false | open 19200 " + kAfterConnect},
                                 5},
                      CancelCase{"BeforeTheFirstPage",
                                 "connected",
                                 {"SendPages | listening 19200 " + kAfterConnect,
                                  "StopListening | listening 19200 " + kAfterConnect,
                                  "-> false | open 19200 " + kAfterConnect},
                                 6},
                      CancelCase{"BeforeTheFinish",
                                 "page 2",
                                 {"StopListening | listening 19200 " + kAfterPages,
                                  "-> false | open 19200 " + kAfterPages},
                                 10},
                      CancelCase{"DuringTheFinish",
                                 "Finish",
                                 {"StopListening | listening 19200 " + kAfterFinish,
                                  "-> true | open 19200 " + kAfterFinish},
                                 11,
                                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// An interrupt that comes during a page's pauses: the pump shuts the link
// down (as the command line's does), the sequence on the stack does nothing
// more, and the page whose packet went out still counts.
TEST_F(UploadRun, ShutDownDuringAPagesPausesCountsThatPage)
{
    bool interrupted = false;
    int packets = 0;
    m_onPause = [&](std::uint32_t ms) {
        packets += ms == 140 + 135;  // the pause after a packet, from its end on the line
        interrupted = interrupted || packets == 2;
    };
    m_pump = [&] {
        if (interrupted) {
            m_programmer.shutdown();
        }
    };
    m_cancel = [&] { return interrupted; };
    EXPECT_FALSE(run());
    // The 70 after the second packet went out before the pump was asked.
    const std::string at = std::to_string(kConnectBytes + 2 * kPageBytes) + "B";
    EXPECT_EQ(m_log, join(transferred(1), {
                                              "page 1 (0x0101) +" + std::to_string(kPageProgress) +
                                                  " | closed " + at,
                                              "StopListening | closed " + at,
                                              "-> false | closed " + at,
                                          }));
    EXPECT_EQ(m_pagesSent, 2);
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_programmer.link(), nullptr);
}

struct HoldCase {
    const char* name;
    // Where the time is held: in the n-th call of the pump, or, when
    // `pauseMs` is set, in the n-th pause of at least that length (a pause
    // after bytes also waits out their line time; the machine slept).
    int nth;
    std::uint32_t pauseMs;
    std::uint32_t holdMs;
    // Empty: the run goes through. Else what the detail of 114 says, the
    // step it stopped in, and the pages counted.
    std::string detail;
    RunStep step;
    int pagesSent;
};
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadRunHeldUp : public UploadRun, public ::testing::WithParamInterface<HoldCase> {};

// A pause (with the pump after it) that lasts more than a second beyond its
// length may have outlasted the boot loader's patience, and it cannot tell:
// the run stops there with 114, naming the pause and how long it took, and
// is never done. A page whose packet went out before is counted. A hold of
// up to a second beyond is let be, and so is any hold once the last byte
// of the transfer is out.
TEST_P(UploadRunHeldUp, EndsTheRunOnlyBeyondASecond)
{
    const HoldCase& c = GetParam();
    int pumps = 0;
    int pauses = 0;
    m_pump = [&] {
        if (c.pauseMs == 0 && ++pumps == c.nth) {
            m_clock.advance(c.holdMs);
        }
    };
    m_onPause = [&](std::uint32_t ms) {
        if (c.pauseMs != 0 && ms >= c.pauseMs && ++pauses == c.nth) {
            m_clock.advance(c.holdMs);
        }
    };
    const bool done = run();
    if (c.detail.empty()) {
        EXPECT_TRUE(done);
        EXPECT_TRUE(m_errors.empty());
        EXPECT_EQ(m_pagesSent, 3);
        return;
    }
    EXPECT_FALSE(done);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].id, protocol::messages::IDS_HELD_UP);
    EXPECT_EQ(m_errors[0].step, c.step);
    EXPECT_EQ(m_errors[0].detail, c.detail);
    EXPECT_EQ(m_pagesSent, c.pagesSent);
    EXPECT_EQ(m_pagesDone, c.pagesSent);
    EXPECT_EQ(protocol::messages::messageText(m_errors[0].id),
              "The transfer was held up: upload again.");
    EXPECT_NE(m_log.back().find("-> false"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, UploadRunHeldUp,
    ::testing::Values(
        HoldCase{"TwoSecondsInTheWakeUp", 2, 0, 2000,
                 "command 2: the 50 ms pause after byte 2 of 2 (0xB1) lasted 2051 ms",
                 RunStep::Connect, 0},
        HoldCase{"AfterAPagePacket", 41, 0, 2000,
                 "the 140 ms pause after the packet of page 0x0100 lasted 2140 ms",
                 RunStep::SendPages, 1},
        HoldCase{"JustOverASecond", 3, 0, 1001,
                 "command 13: the 50 ms pause after byte 1 of 1 (0x00) lasted 1052 ms",
                 RunStep::Connect, 0},
        HoldCase{"AfterAPagesEndCommand", 44, 0, 2000,
                 "page 0x0101: command 12: the 50 ms pause after byte 1 of 1 (0x70) lasted 2051 ms",
                 RunStep::SendPages, 2},
        HoldCase{"InTheFinish", 47, 0, 2000,
                 "command 12: the 15 ms pause after byte 1 of 1 (0x70) lasted 2016 ms",
                 RunStep::Finish, 3},
        // After the closing FD the instrument has every byte: done.
        HoldCase{"AfterTheLastByte", 48, 0, 2000, {}, RunStep::Finish, 3},
        HoldCase{"MachineSleptInTheErase", 1, 1000, 60000,
                 "command 10: the 1000 ms pause after byte 1 of 2 (0xA7) lasted 61001 ms",
                 RunStep::Connect, 0},
        HoldCase{"MachineSleptBeforeTheWakeUp", 1, 50, 5000,
                 "the 50 ms pause after the port's set-up lasted 5050 ms", RunStep::Connect, 0},
        HoldCase{"NineTenthsOfASecond", 41, 0, 900, {}, RunStep::SendPages, 0},
        HoldCase{"ASecondExactly", 3, 0, 1000, {}, RunStep::Connect, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A hang-up after a page's packet (its end command does not go out): the
// page counts, as the instrument took it.
TEST_F(UploadRun, HangUpAfterAPacketCountsThatPage)
{
    m_onCall = [this](const std::string& what) {
        if (what.starts_with("page 0 ")) {
            m_far.hangUpAfter(kPageBytes - 1);  // the next packet, not its 70
        }
    };
    EXPECT_FALSE(run());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].raisedId, protocol::messages::IDS_WRITE_INCONSISTENT);
    EXPECT_NE(m_errors[0].detail.find("page 0x0101: command 12: byte 1 of 1 (0x70) not written"),
              std::string::npos)
        << m_errors[0].detail;
    EXPECT_EQ(m_pagesSent, 2);
    EXPECT_EQ(m_pagesDone, 2);
}

// The link's reader cannot start (here: one runs already): reported as 107
// with the reason, and nothing is sent.
TEST_F(UploadRun, ReaderThatCannotStartIs107AndNothingIsSent)
{
    m_onCall = [this](const std::string& what) {
        if (what == "StartListening") {
            ASSERT_EQ(m_programmer.startListening(0xB0, 1), 1);
        }
    };
    EXPECT_FALSE(run());
    EXPECT_EQ(m_log, (Log{
                         "OpenPort | closed 0B",
                         "portOpened | open 9600 0B",
                         "ConfigurePort | open 9600 0B",
                         "StartListening | open 19200 0B",
                         "error 107/107 at StartListening | listening 19200 0B",
                         "StopListening | listening 19200 0B",
                         "-> false | open 19200 0B",
                     }));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].detail, std::string("could not start listening on ") + kPath + ": " +
                                      kPath + ": start reader: a reader runs already");
    EXPECT_EQ(protocol::messages::messageText(m_errors[0].id), "Could not seize resources.");

    // Named as the caller names the port.
    m_programmer.closePort();
    m_log.clear();
    m_errors.clear();
    m_label = "simulator";
    EXPECT_FALSE(run());
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].detail, std::string("could not start listening on simulator: ") + kPath +
                                      ": start reader: a reader runs already");
}

}  // namespace
