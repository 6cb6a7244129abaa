#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "sim/CInstrumentSim.h"
#include "tests/sim/HostScript.h"
#include "tests/support/PtyHost.h"

using namespace simtest;
using testsupport::CPtyHost;

namespace {

// Virtual time: the simulator handles what has arrived before time moves on,
// so its timestamps are exactly the host's.
class ManualClock : public platform::CClock {
public:
    std::uint32_t tickCount() override { return m_now; }
    void sleep(std::uint32_t ms) override
    {
        if (beforeSleep) {
            beforeSleep(ms);
        }
        m_now += ms;
    }
    std::function<void(std::uint32_t)> beforeSleep;

private:
    std::uint32_t m_now = 5000;
};

struct HostRun {
    std::vector<std::uint8_t> fromSim;
    std::optional<std::uint32_t>
        firstAnswerAt;               // host time at which bytes from the sim were first seen
    std::uint32_t wakeDoneAt = 0;    // the FB went out
    bool answerBeforeCheck = false;  // something came within the pause after FB
    bool lineGone = false;
    std::size_t bytesWritten = 0;
};

// Plays a host on the slave: each run of bytes without pauses in one write,
// then the pause, which starts once the run has left the line (its line
// time at `speed`, in whole milliseconds), as the programmer keeps it.
// stopAfterWake: the host gives up after the answer check, as the
// programmer does when nothing came.
HostRun play(sim::CInstrumentSim& instrument, ManualClock& clock, const std::vector<Sent>& script,
             unsigned speed = 19200, bool stopAfterWake = false, bool keepLineTime = true)
{
    HostRun run;
    CPtyHost host(instrument.slavePath(), speed);
    clock.beforeSleep = [&](std::uint32_t ms) { instrument.drain(ms); };
    std::vector<std::uint8_t> chunk;
    for (std::size_t i = 0; i < script.size(); ++i) {
        chunk.push_back(script[i].byte);
        if (script[i].pauseMs == 0 && i + 1 < script.size()) {
            continue;
        }
        if (!host.write(chunk)) {
            run.lineGone = true;
            break;
        }
        run.bytesWritten += chunk.size();
        const std::uint32_t lineMs = lineMsOf(chunk.size(), speed);
        chunk.clear();
        const std::uint32_t wentOutAt = clock.tickCount();
        clock.sleep((keepLineTime ? lineMs : 0) + script[i].pauseMs);
        auto got = host.readAvailable();
        if (!got.empty() && !run.firstAnswerAt) {
            run.firstAnswerAt = clock.tickCount();
        }
        run.fromSim.insert(run.fromSim.end(), got.begin(), got.end());
        if (run.bytesWritten == 20) {
            run.wakeDoneAt = wentOutAt;
            run.answerBeforeCheck = !run.fromSim.empty();
            if (stopAfterWake && !run.answerBeforeCheck) {
                break;
            }
        }
    }
    host.close();
    instrument.drain();
    clock.beforeSleep = nullptr;
    return run;
}

const std::vector<TestPage> kSimPages{makePage(0x0100), makePage(0x0101), makePage(0x0102)};

TEST(CInstrumentSim, HealthyUploadIsAnsweredRecordedAndComplete)
{
    ManualClock clock;
    sim::CInstrumentSim instrument(clock, {});
    HostRun run = play(instrument, clock, upload(kSimPages));

    EXPECT_EQ(run.fromSim, std::vector<std::uint8_t>{0xB0});
    EXPECT_TRUE(run.answerBeforeCheck);
    EXPECT_TRUE(instrument.finished()) << "the host's close ends the session";
    auto report = instrument.report();
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
    ASSERT_EQ(report.pages.size(), kSimPages.size());
    for (std::size_t i = 0; i < kSimPages.size(); ++i) {
        EXPECT_EQ(report.pages[i].page, kSimPages[i].page);
        EXPECT_EQ(report.pages[i].data, kSimPages[i].data);
    }
    EXPECT_EQ(report.lineSpeeds, std::vector<unsigned>{19200});
}

TEST(CInstrumentSim, ExactPausesOnVirtualTimeAreNoViolationEvenWithoutTolerance)
{
    ManualClock clock;
    sim::SimOptions options;
    options.toleranceMs = 0;
    sim::CInstrumentSim instrument(clock, options);
    play(instrument, clock, upload(kSimPages));
    EXPECT_TRUE(instrument.report().violations.empty()) << joined(instrument.report().violations);
}

struct Mode {
    const char* name;
    std::function<void(sim::SimOptions&)> set;
    std::function<void(const HostRun&, const sim::SimReport&)> expect;
    bool stopAfterWake;
};
void PrintTo(const Mode& c, std::ostream* os)
{
    *os << c.name;
}

class CInstrumentSimMode : public ::testing::TestWithParam<Mode> {};

TEST_P(CInstrumentSimMode, BehavesAsSet)
{
    ManualClock clock;
    sim::SimOptions options;
    GetParam().set(options);
    sim::CInstrumentSim instrument(clock, options);
    HostRun run = play(instrument, clock, upload(kSimPages), 19200, GetParam().stopAfterWake);
    GetParam().expect(run, instrument.report());
}

INSTANTIATE_TEST_SUITE_P(
    FaultModes, CInstrumentSimMode,
    ::testing::Values(Mode{"Silent", [](auto& o) { o.silent = true; },
                           [](const HostRun& run, const sim::SimReport& report) {
                               EXPECT_TRUE(run.fromSim.empty());
                               EXPECT_EQ(run.bytesWritten, 20u);
                               EXPECT_FALSE(report.completed);
                               EXPECT_TRUE(report.violations.empty())
                                   << "giving up after the wake-up breaks nothing";
                           },
                           true},
                      Mode{"WrongAnswer", [](auto& o) { o.answer = 0x55; },
                           [](const HostRun& run, const sim::SimReport&) {
                               EXPECT_EQ(run.fromSim, std::vector<std::uint8_t>{0x55});
                           },
                           false},
                      Mode{"Noise", [](auto& o) { o.noise = 3; },
                           [](const HostRun& run, const sim::SimReport&) {
                               ASSERT_EQ(run.fromSim.size(), 4u);
                               for (int i = 0; i < 3; ++i) {
                                   EXPECT_NE(run.fromSim[i], 0xB0);
                               }
                               EXPECT_EQ(run.fromSim[3], 0xB0);
                           },
                           false},
                      Mode{"AnswerDelay", [](auto& o) { o.answerDelayMs = 300; },
                           [](const HostRun& run, const sim::SimReport& report) {
                               EXPECT_FALSE(run.answerBeforeCheck);
                               ASSERT_TRUE(run.firstAnswerAt);
                               EXPECT_GE(*run.firstAnswerAt - run.wakeDoneAt, 300u);
                               EXPECT_LE(*run.firstAnswerAt - run.wakeDoneAt, 415u)
                                   << "answered at the first look after 300 ms";
                               EXPECT_EQ(run.fromSim, std::vector<std::uint8_t>{0xB0});
                               EXPECT_TRUE(report.completed);
                           },
                           false},
                      Mode{"HangupAfterOnePage", [](auto& o) { o.hangupAfterPages = 1; },
                           [](const HostRun& run, const sim::SimReport& report) {
                               EXPECT_TRUE(run.lineGone);
                               EXPECT_EQ(run.bytesWritten, 40u + 260u)
                                   << "connect and one page, then the line is dead";
                               EXPECT_EQ(report.pages.size(), 1u);
                               EXPECT_FALSE(report.completed);
                           },
                           false},
                      Mode{"HangupRightAfterConnect", [](auto& o) { o.hangupAfterPages = 0; },
                           [](const HostRun& run, const sim::SimReport& report) {
                               EXPECT_TRUE(run.lineGone);
                               EXPECT_EQ(run.bytesWritten, 40u);
                               EXPECT_TRUE(report.pages.empty());
                           },
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CInstrumentSim, WrongBitRateIsAViolation)
{
    ManualClock clock;
    sim::CInstrumentSim instrument(clock, {});
    play(instrument, clock, upload({}), 9600);
    auto report = instrument.report();
    EXPECT_EQ(report.lineSpeeds, std::vector<unsigned>{9600});
    EXPECT_NE(joined(report.violations).find("byte 1 arrived at 9600 bit/s, 19200 expected"),
              std::string::npos)
        << joined(report.violations);
}

TEST(CInstrumentSim, ShortPausesOnTheLineAreViolations)
{
    ManualClock clock;
    sim::CInstrumentSim instrument(clock, {});
    auto script = upload(kSimPages);
    script[40 + 258].pauseMs = 100;  // the 0x70 after the first packet comes too early
    play(instrument, clock, script);
    auto report = instrument.report();
    EXPECT_TRUE(report.completed);
    EXPECT_NE(joined(report.violations).find("pause after the data of page 0x0100 was 100 ms"),
              std::string::npos)
        << joined(report.violations);
}

// A host that starts each pause when its write returns, without the line
// time: on a pseudo-terminal (or behind a USB adapter's chip) the packet is
// still on the wire then. Measured on the wire, the 0x70 comes 5 ms after
// the packet's last byte; measured at arrival, the pause looks whole.
TEST(CInstrumentSim, PausesAreMeasuredOnTheWireUnlessToldOtherwise)
{
    const struct {
        const char* what;
        bool wire;
        bool hostKeepsLineTime;
        const char* violation;  // empty: none
    } cases[] = {
        {"on the wire, the host keeps the line time", true, true, ""},
        {"on the wire, the host does not", true, false,
         "pause after the data of page 0x0100 was 5 ms, at least 140 ms expected"},
        {"at arrival, the host does not", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock;
        sim::SimOptions options;
        options.wire = c.wire;
        sim::CInstrumentSim instrument(clock, options);
        play(instrument, clock, upload(kSimPages), 19200, false, c.hostKeepsLineTime);
        const auto report = instrument.report();
        EXPECT_TRUE(report.completed);
        EXPECT_EQ(report.timing, c.wire ? "wire" : "arrival");
        EXPECT_EQ(sim::toJson(report)["timing"], report.timing);
        if (*c.violation == 0) {
            EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
        } else {
            ASSERT_EQ(report.violations.size(), kSimPages.size()) << joined(report.violations);
            EXPECT_EQ(report.violations.front(), c.violation);
        }
    }
}

// The answer leaves once the byte it answers has left the wire, not when it
// arrived: at 9600 bit/s FB takes 1.04 ms.
TEST(CInstrumentSim, AnswerFollowsTheEndOfTheWakeUpOnTheWire)
{
    struct Clock : platform::CClock {
        std::uint64_t us = 1000000;
        std::uint32_t tickCount() override { return static_cast<std::uint32_t>(us / 1000); }
        std::uint64_t microseconds() override { return us; }
        void sleep(std::uint32_t ms) override { us += ms * 1000u; }
        bool followsRealTime() const override { return false; }
    } clock;
    sim::CInstrumentSim instrument(clock, {});
    CPtyHost host(instrument.slavePath(), 9600);
    auto script = upload({});
    std::vector<std::uint8_t> wake;
    for (std::size_t i = 0; i < 20; ++i) {
        wake.push_back(script[i].byte);
    }
    ASSERT_TRUE(host.write(wake));
    instrument.drain();  // all 20 arrive now and leave the wire in 20.8 ms
    EXPECT_EQ(instrument.bytesSent(), 0u);
    clock.us += 20 * 1042 - 1;
    instrument.drain();
    EXPECT_EQ(instrument.bytesSent(), 0u) << "answered before the FB had left the wire";
    clock.us += 1;
    instrument.drain();
    EXPECT_EQ(instrument.bytesSent(), 1u);
    host.close();
    instrument.drain();
}

TEST(CInstrumentSim, ThreadEndsWhenTheHostClosesAndKeepsWhatArrived)
{
    sim::CInstrumentSim instrument(platform::systemClock(), {});
    instrument.start();
    {
        CPtyHost host(instrument.slavePath());
        ASSERT_TRUE(host.write(std::vector<std::uint8_t>{0xB1, 0xB2}));
    }
    instrument.join();  // returns only once the session has ended
    EXPECT_TRUE(instrument.finished());
    auto report = instrument.report();
    EXPECT_NE(joined(report.violations).find("byte 2 is 0xB2, expected 0xB1"), std::string::npos)
        << joined(report.violations);
}

TEST(CInstrumentSim, PortOpenedAndClosedWithoutBytesDoesNotEndTheSession)
{
    ManualClock clock;
    sim::CInstrumentSim instrument(clock, {});
    {
        CPtyHost probe(instrument.slavePath());
    }  // a port scan opens and closes the port
    EXPECT_TRUE(instrument.drain());
    EXPECT_FALSE(instrument.finished());
    play(instrument, clock, upload({}));
    EXPECT_TRUE(instrument.report().completed);
}

}  // namespace
