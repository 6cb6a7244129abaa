// The station's rules on a folder and uploads of the test's own, on the
// virtual clock: which appearances are programmed, when, and how it stops.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "cli/station/Station.h"
#include "platform/VirtualClock.h"
#include "tests/support/WaitUntil.h"

using cli::CStation;
using cli::PortChange;
using cli::PortResult;
using cli::StationOptions;
using cli::UploadFailure;
using namespace std::chrono_literals;

namespace {

// The watched folder: what the test plugs in and out.
class CFakeWatcher final : public cli::IPortWatcher {
public:
    void plug(const std::string& name) { push({name, true}); }
    void unplug(const std::string& name) { push({name, false}); }
    void push(PortChange change)
    {
        {
            std::lock_guard lock(m_mutex);
            m_changes.push_back(std::move(change));
        }
        m_wake.notify_all();
    }
    // Several changes that one wait hands over together.
    void pushAll(const std::vector<PortChange>& changes)
    {
        {
            std::lock_guard lock(m_mutex);
            m_changes.insert(m_changes.end(), changes.begin(), changes.end());
        }
        m_wake.notify_all();
    }

    std::vector<PortChange> wait(std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        ++m_waits;
        m_wake.wait_for(lock, timeout, [this] { return !m_changes.empty() || m_woken; });
        m_woken = false;
        std::vector<PortChange> changes(m_changes.begin(), m_changes.end());
        m_changes.clear();
        return changes;
    }
    void wake() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_wake.notify_all();
    }
    std::string pathOf(const std::string& name) const override { return "/watched/" + name; }
    // The waits begun so far: the station's turns.
    int waits()
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PortChange> m_changes;
    bool m_woken = false;
    int m_waits = 0;
};

// Uploads that end when the test says (or at once), with the result it
// chose; every start is counted.
class CFakeUploads {
public:
    PortResult upload(const std::string& name, const std::string& path,
                      const std::atomic<bool>& interrupted)
    {
        std::unique_lock lock(m_mutex);
        ++m_started[name];
        ++m_running;
        m_maxRunning = std::max(m_maxRunning, m_running);
        m_paths.insert(path);
        m_changed.notify_all();
        // Held ones wait for their release (or the interrupt).
        while (m_held.count(name) && !interrupted.load()) {
            m_changed.wait_for(lock, 5ms);
        }
        --m_running;
        PortResult result;
        result.port = name;
        if (interrupted.load()) {
            result.failure = UploadFailure{0, 0, "Interrupted", 130};
        } else if (m_failing.count(name)) {
            result.failure = UploadFailure{103, 103, "no answer", 5};
        } else if (m_unlogged.count(name)) {
            result.logError = "log.jsonl: the record of " + name + " was not kept";
        }
        ++m_ended[name];
        m_changed.notify_all();
        return result;
    }

    void hold(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(name);
    }
    void release(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_held.erase(name);
        m_changed.notify_all();
    }
    void fail(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert(name);
    }
    // Done, but its record not kept in the log.
    void unlog(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        m_unlogged.insert(name);
    }
    int started(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        return m_started[name];
    }
    int ended(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        return m_ended[name];
    }
    int startedInAll()
    {
        std::lock_guard lock(m_mutex);
        int all = 0;
        for (const auto& [name, count] : m_started) {
            all += count;
        }
        return all;
    }
    int maxRunning()
    {
        std::lock_guard lock(m_mutex);
        return m_maxRunning;
    }
    std::set<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, int> m_started;
    std::map<std::string, int> m_ended;
    std::set<std::string> m_held;
    std::set<std::string> m_failing;
    std::set<std::string> m_unlogged;
    std::set<std::string> m_paths;
    int m_running = 0;
    int m_maxRunning = 0;
};

// What the station told: "attached usb-A", "detached usb-A", totals last.
class CStationLog final : public cli::IStationObserver {
public:
    void onStart(const std::string&, int) override {}
    void onConnected(const std::string&) override {}
    void onPage(const std::string&, int, int, int) override {}
    void onDone(const std::string&, int) override {}
    void onFailure(const std::string&, const UploadFailure&) override {}
    void onAttached(const std::string& port) override { add("attached " + port); }
    void onDetached(const std::string& port) override { add("detached " + port); }
    void onTotals(int done, int failed, int running) override
    {
        std::lock_guard lock(m_mutex);
        m_totals = {done, failed, running};
    }
    void onStopping(bool interrupting, int running, cli::StopCause cause) override
    {
        add(std::string(interrupting ? "interrupting " : "stopping ") + std::to_string(running));
        std::lock_guard lock(m_mutex);
        m_causes.push_back(cause);
    }
    std::vector<cli::StopCause> causes()
    {
        std::lock_guard lock(m_mutex);
        return m_causes;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::array<int, 3> totals()
    {
        std::lock_guard lock(m_mutex);
        return m_totals;
    }

private:
    void add(std::string line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<cli::StopCause> m_causes;
    std::array<int, 3> m_totals{};
};

class Station : public ::testing::Test {
protected:
    // The station on a thread of its own until it ends.
    void start(StationOptions options)
    {
        m_thread = std::thread([this, options] {
            CStation station(
                m_watcher, m_log,
                [this](const std::string& name, const std::string& path,
                       const std::atomic<bool>& interrupted) {
                    return m_uploads.upload(name, path, interrupted);
                },
                options, m_clock);
            m_exitCode = station.run(m_stops);
            m_ended.store(true);
        });
    }
    // Ctrl-C.
    void stop() { m_stops.count.fetch_add(1); }
    // Its exit code, once it has ended.
    int finish()
    {
        if (!testsupport::waitUntil([this] { return m_ended.load(); }, 10s, 1ms)) {
            m_stops.count.store(2);
            m_uploads.release("*");
        }
        m_thread.join();
        return m_exitCode;
    }
    void TearDown() override
    {
        if (m_thread.joinable()) {
            m_stops.count.store(2);
            m_thread.join();
        }
    }
    bool waitForStart(const std::string& name, int count = 1)
    {
        return testsupport::waitUntil([&] { return m_uploads.started(name) >= count; }, 10s, 1ms);
    }
    bool waitForEnd(const std::string& name, int count = 1)
    {
        return testsupport::waitUntil([&] { return m_uploads.ended(name) >= count; }, 10s, 1ms);
    }
    // Until the station has told `line` (the watcher's change is seen).
    bool waitForLine(const std::string& line)
    {
        return testsupport::waitUntil(
            [&] {
                const auto lines = m_log.lines();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            10s, 1ms);
    }
    // Moves the station's time on and lets it look: once it has begun two
    // more waits, one whole turn has read the new time, and the uploads it
    // has told of (done, failed or running) have all begun. What it has not
    // done by then, it did not do in that time.
    bool pass(std::chrono::milliseconds time)
    {
        m_clock.advance(static_cast<std::uint32_t>(time.count()));
        const int waits = m_watcher.waits();
        return testsupport::waitUntil([&] { return m_watcher.waits() >= waits + 2; }, 10s) &&
               testsupport::waitUntil(
                   [&] {
                       const auto totals = m_log.totals();
                       return totals[0] + totals[1] + totals[2] == m_uploads.startedInAll();
                   },
                   10s);
    }

    // Where the settle time does not matter: a link is programmed as soon
    // as it is seen.
    static constexpr std::chrono::milliseconds kAtOnce{0};

    platform::CVirtualClock m_clock;
    CFakeWatcher m_watcher;
    CFakeUploads m_uploads;
    CStationLog m_log;
    cli::StopRequests m_stops;
    std::atomic<bool> m_ended{false};
    int m_exitCode = -1;
    std::thread m_thread;
};

// Ports plugged in one after another and several at once are each
// programmed once, however long they stay; every one at its link's path.
TEST_F(Station, EachAppearanceIsProgrammedOnce)
{
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForEnd("usb-A"));
    m_watcher.pushAll({{"usb-B", true}, {"usb-C", true}, {"usb-D", true}});
    for (const char* name : {"usb-B", "usb-C", "usb-D"}) {
        ASSERT_TRUE(waitForEnd(name)) << name;
    }
    ASSERT_TRUE(pass(1h));  // still plugged in an hour later: not again
    for (const char* name : {"usb-A", "usb-B", "usb-C", "usb-D"}) {
        EXPECT_EQ(m_uploads.started(name), 1) << name;
    }
    stop();
    EXPECT_EQ(finish(), 0);
    for (const char* name : {"usb-A", "usb-B", "usb-C", "usb-D"}) {
        EXPECT_EQ(m_uploads.started(name), 1) << name;
    }
    EXPECT_EQ(m_uploads.paths(), (std::set<std::string>{"/watched/usb-A", "/watched/usb-B",
                                                        "/watched/usb-C", "/watched/usb-D"}));
    EXPECT_EQ(m_log.totals(), (std::array<int, 3>{4, 0, 0}));
}

// Several at once really run side by side.
TEST_F(Station, UploadsRunAtTheSameTime)
{
    for (const char* name : {"usb-A", "usb-B", "usb-C"}) {
        m_uploads.hold(name);
    }
    start({kAtOnce, 0});
    m_watcher.pushAll({{"usb-A", true}, {"usb-B", true}, {"usb-C", true}});
    for (const char* name : {"usb-A", "usb-B", "usb-C"}) {
        ASSERT_TRUE(waitForStart(name)) << name;
    }
    EXPECT_EQ(m_uploads.maxRunning(), 3);
    for (const char* name : {"usb-A", "usb-B", "usb-C"}) {
        m_uploads.release(name);
    }
    stop();
    EXPECT_EQ(finish(), 0);
}

// Unplugged and plugged in again: programmed again. A failed one is not
// retried while it stays; it is once it comes back.
TEST_F(Station, AComebackIsProgrammedAgainAlsoAfterAFailure)
{
    m_uploads.fail("usb-F");
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    m_watcher.plug("usb-F");
    ASSERT_TRUE(waitForEnd("usb-A"));
    ASSERT_TRUE(waitForEnd("usb-F"));
    ASSERT_TRUE(pass(1h));
    EXPECT_EQ(m_uploads.started("usb-F"), 1) << "a failed one is not retried by itself";

    m_watcher.unplug("usb-A");
    m_watcher.plug("usb-A");
    m_watcher.unplug("usb-F");
    m_watcher.plug("usb-F");
    ASSERT_TRUE(waitForEnd("usb-A", 2));
    ASSERT_TRUE(waitForEnd("usb-F", 2));
    // The station has counted both ends before the stop (else it tells of
    // a stop while one runs).
    const auto counted = [&] { return m_log.totals() == std::array<int, 3>{2, 2, 0}; };
    ASSERT_TRUE(testsupport::waitUntil(counted, 10s, 1ms));
    stop();
    EXPECT_EQ(finish(), 5) << "the highest code of an upload";
    EXPECT_EQ(m_uploads.started("usb-A"), 2);
    EXPECT_EQ(m_uploads.started("usb-F"), 2);
    EXPECT_EQ(m_log.totals(), (std::array<int, 3>{2, 2, 0}));
    EXPECT_EQ(m_log.lines(),
              (std::vector<std::string>{"attached usb-A", "attached usb-F", "detached usb-A",
                                        "attached usb-A", "detached usb-F", "attached usb-F"}));
}

// A link that goes before it has settled is never programmed; one that
// stays the settle time is.
TEST_F(Station, ALinkGoneBeforeTheSettleTimeIsNotProgrammed)
{
    start({300ms, 0});
    m_watcher.pushAll({{"usb-A", true}, {"usb-B", true}, {"usb-A", false}});
    ASSERT_TRUE(waitForLine("detached usb-A"));
    ASSERT_TRUE(pass(300ms));
    ASSERT_TRUE(waitForEnd("usb-B"));
    ASSERT_TRUE(pass(1h));
    stop();
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(m_uploads.started("usb-A"), 0);
    EXPECT_EQ(m_uploads.started("usb-B"), 1);
}

// The settle time is waited before an upload starts, to the millisecond,
// also when the tick count wraps in between.
struct SettleCase {
    const char* name;
    std::uint32_t plugMs;  // the tick count when the link comes
};
void PrintTo(const SettleCase& c, std::ostream* os)
{
    *os << c.name;
}

class StationSettle : public Station, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(StationSettle, TheUploadWaitsForTheSettleTime)
{
    m_clock.advance(GetParam().plugMs);
    start({400ms, 0});
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForLine("attached usb-A"));
    ASSERT_TRUE(pass(399ms));
    EXPECT_EQ(m_uploads.started("usb-A"), 0) << "started before its settle time";
    ASSERT_TRUE(pass(1ms));
    EXPECT_EQ(m_uploads.started("usb-A"), 1) << "not started at its settle time";
    stop();
    EXPECT_EQ(finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    TickCounts, StationSettle,
    ::testing::Values(SettleCase{"FromZero", 0},
                      SettleCase{"AcrossTheWrap", std::numeric_limits<std::uint32_t>::max() - 199}),
    [](const auto& info) { return std::string(info.param.name); });

// Back while its last upload still runs (another instrument on the same
// adapter): programmed again once that upload has ended, never two at once.
TEST_F(Station, BackDuringItsUploadIsProgrammedAfterIt)
{
    m_uploads.hold("usb-A");
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForStart("usb-A"));
    m_watcher.unplug("usb-A");
    m_watcher.plug("usb-A");
    const std::vector<std::string> back{"attached usb-A", "detached usb-A", "attached usb-A"};
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_log.lines() == back; }, 10s, 1ms));
    ASSERT_TRUE(pass(1h));
    EXPECT_EQ(m_uploads.started("usb-A"), 1);
    m_uploads.release("usb-A");
    ASSERT_TRUE(waitForEnd("usb-A", 2));
    stop();
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(m_uploads.maxRunning(), 1);
}

// Gone during its upload and not back: the upload ends as the line tells
// it, and the port is programmed again only once it comes back.
TEST_F(Station, GoneDuringItsUploadIsNotProgrammedAgain)
{
    m_uploads.hold("usb-A");
    m_uploads.fail("usb-A");
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    m_watcher.plug("usb-B");
    ASSERT_TRUE(waitForStart("usb-A"));
    m_watcher.unplug("usb-A");
    ASSERT_TRUE(waitForLine("detached usb-A"));
    ASSERT_TRUE(waitForEnd("usb-B"));
    m_uploads.release("usb-A");
    ASSERT_TRUE(waitForEnd("usb-A"));
    ASSERT_TRUE(pass(1h));
    EXPECT_EQ(m_uploads.started("usb-A"), 1);
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForEnd("usb-A", 2));
    stop();
    EXPECT_EQ(finish(), 5);
}

// The first stop starts nothing new and lets the running uploads end; the
// station then ends with their result.
TEST_F(Station, FirstStopLetsTheRunningUploadsFinish)
{
    m_uploads.hold("usb-A");
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForStart("usb-A"));
    stop();
    m_watcher.plug("usb-B");
    ASSERT_TRUE(waitForLine("attached usb-B"));
    ASSERT_TRUE(pass(1h));
    EXPECT_FALSE(m_ended.load()) << "an upload still runs";
    EXPECT_EQ(m_uploads.started("usb-B"), 0) << "nothing new after the stop";
    m_uploads.release("usb-A");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(m_uploads.ended("usb-A"), 1);
    EXPECT_EQ(m_uploads.started("usb-B"), 0) << "nothing new after the stop";
    const auto lines = m_log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "stopping 1"), 1) << "told once";
}

// What the observer is told stopped the station: Ctrl-C, or another
// signal (after which "Ctrl-C again" would be wrong).
class StationStop : public Station, public ::testing::WithParamInterface<bool> {};

TEST_P(StationStop, TellsWhatStoppedIt)
{
    const bool byCtrlC = GetParam();
    m_uploads.hold("usb-A");
    start({kAtOnce, 0});
    m_watcher.plug("usb-A");
    ASSERT_TRUE(waitForStart("usb-A"));
    m_stops.byCtrlC.store(byCtrlC);
    stop();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_log.causes().empty(); }, 10s, 1ms));
    m_uploads.release("usb-A");
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(m_log.causes(), (std::vector<cli::StopCause>{byCtrlC ? cli::StopCause::CtrlC
                                                                   : cli::StopCause::Signal}));
}

INSTANTIATE_TEST_SUITE_P(CtrlCOrSignal, StationStop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CtrlC" : "Signal"; });

// The second stop interrupts them.
TEST_F(Station, SecondStopInterruptsTheRunningUploads)
{
    m_uploads.hold("usb-A");
    m_uploads.hold("usb-B");
    start({kAtOnce, 0});
    m_watcher.pushAll({{"usb-A", true}, {"usb-B", true}});
    ASSERT_TRUE(waitForStart("usb-A"));
    ASSERT_TRUE(waitForStart("usb-B"));
    stop();
    stop();
    EXPECT_EQ(finish(), 130);
    EXPECT_EQ(m_log.totals(), (std::array<int, 3>{0, 2, 0}));
    const auto lines = m_log.lines();
    EXPECT_EQ(lines.back(), "interrupting 2");
}

// --count N: exactly N instruments programmed when all succeed, then the
// station ends by itself; a failure makes room for another.
TEST_F(Station, CountEndsAfterThatManyDoneUploads)
{
    m_uploads.fail("usb-F");
    start({kAtOnce, 2});
    m_watcher.pushAll({{"usb-F", true}});
    ASSERT_TRUE(waitForEnd("usb-F"));
    m_watcher.pushAll({{"usb-A", true}, {"usb-B", true}, {"usb-C", true}});
    EXPECT_EQ(finish(), 5);
    EXPECT_EQ(m_uploads.started("usb-A") + m_uploads.started("usb-B") + m_uploads.started("usb-C"),
              2);
    EXPECT_EQ(m_log.totals(), (std::array<int, 3>{2, 1, 0}));
}

// An upload whose record the log did not keep is a failure of that
// instrument, with the log's exit code; it makes room for another.
TEST_F(Station, AnUploadWhoseRecordWasNotKeptCountsAsFailed)
{
    m_uploads.unlog("usb-L");
    start({kAtOnce, 2});
    m_watcher.pushAll({{"usb-L", true}});
    ASSERT_TRUE(waitForEnd("usb-L"));
    m_watcher.pushAll({{"usb-A", true}, {"usb-B", true}});
    EXPECT_EQ(finish(), 6);
    EXPECT_EQ(m_log.totals(), (std::array<int, 3>{2, 1, 0}));
}

}  // namespace
