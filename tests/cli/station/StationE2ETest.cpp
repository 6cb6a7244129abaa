// tarnel-cli station end to end, in real time: a private device folder
// whose serial/by-id links lead to tarnel-sim's pseudo-terminals, a sysfs
// tree of its own, and the log the station writes. Each upload takes the
// protocol's own pauses (about 7 s for a page).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/CliRun.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Terminal.h"
#include "tests/support/WaitUntil.h"

using namespace clitest;
using testsupport::CDeviceFolder;
using testsupport::CProcess;
using namespace std::chrono_literals;

namespace {

const std::string kAdapterA = "usb-FTDI_FT232R_A10K2B7X-if00-port0";

// What sha256sum says of a file.
std::string sha256sum(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("sha256sum '" + path + "'").c_str(), "r"),
                                               pclose);
    char digest[65] = {};
    if (!pipe || std::fread(digest, 1, 64, pipe.get()) != 64) {
        return "sha256sum gave nothing";
    }
    return digest;
}

std::vector<nlohmann::json> logRecords(const std::string& path)
{
    std::vector<nlohmann::json> records;
    std::istringstream lines(testsupport::readFile(path));
    for (std::string line; std::getline(lines, line);) {
        records.push_back(nlohmann::json::parse(line));  // every line one object
    }
    return records;
}

// The records of uploads that ended; each follows the record of its start,
// which has the same time and port.
std::vector<nlohmann::json> finished(const std::vector<nlohmann::json>& all)
{
    std::vector<nlohmann::json> ended;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["result"] == "started") {
            continue;
        }
        const auto start = std::find_if(
            all.begin(), all.begin() + static_cast<long>(i), [&](const nlohmann::json& r) {
                return r["result"] == "started" && r["time"] == all[i]["time"] &&
                       r["port"] == all[i]["port"];
            });
        EXPECT_NE(start, all.begin() + static_cast<long>(i)) << "no start before " << all[i];
        ended.push_back(all[i]);
    }
    EXPECT_EQ(ended.size() * 2, all.size()) << "a start for every end";
    return ended;
}

std::vector<nlohmann::json> recordsOf(const std::vector<nlohmann::json>& all,
                                      const std::string& port)
{
    std::vector<nlohmann::json> found;
    for (const auto& r : all) {
        if (r["port"] == port) {
            found.push_back(r);
        }
    }
    return found;
}

std::string canonical(const std::string& path)
{
    return std::filesystem::canonical(path).string();
}

class StationE2E : public ::testing::Test {
protected:
    // A file of `pages` pages.
    std::string firmwareFile(int pages)
    {
        const std::string path = m_dir.file("fw.mot");
        std::vector<testsupport::Segment> segments;
        for (int i = 0; i < pages; ++i) {
            segments.push_back(
                {static_cast<std::uint32_t>(0x010000 + 0x100 * i),
                 std::vector<std::uint8_t>(256, static_cast<std::uint8_t>(0x40 + i))});
        }
        testsupport::writeFile(path, testsupport::writeS2Records(segments));
        return path;
    }

    // The device folder's variables, and no sysfs but the test's.
    std::map<std::string, std::string> environment() const
    {
        std::map<std::string, std::string> env;
        for (const auto& [name, value] : m_folder.environment()) {
            if (value) {
                env[name] = *value;
            }
        }
        return env;
    }

    std::unique_ptr<CProcess> startStation(const std::vector<std::string>& options,
                                           const std::string& terminal = {})
    {
        std::vector<std::string> argv{cliPath(),  "station", m_file,  "--watch", m_folder.byIdDir(),
                                      "--settle", "50",      "--log", m_log};
        argv.insert(argv.end(), options.begin(), options.end());
        return std::make_unique<CProcess>(argv, environment(), terminal);
    }

    // A simulator whose link tarnel-sim itself makes in the by-id folder
    // and removes once its session has ended (unplugged).
    SimProcess plugSim(const std::string& byId, std::vector<std::string> options = {})
    {
        options.insert(options.end(), {"--link", m_folder.byIdDir() + "/" + byId});
        return startSim(options);
    }

    // Adapter A as udev shows it: ttyUSB0 with its by-id link and its USB
    // ids in sysfs, the node leading to a simulator.
    SimProcess plugAdapterA()
    {
        SimProcess sim = startSim();
        std::error_code ec;
        std::filesystem::remove(m_folder.devDir() + "/ttyUSB0", ec);
        m_folder.addNode("ttyUSB0", sim.port);
        m_folder.addById(kAdapterA, "ttyUSB0");
        return sim;
    }
    void unplugAdapterA() { std::filesystem::remove(m_folder.byIdDir() + "/" + kAdapterA); }

    // A link in the by-id folder to no device: its upload fails at once,
    // which shows how far the station is.
    void plugNothing(const std::string& byId)
    {
        std::filesystem::create_symlink(m_dir.file("no-such-device"),
                                        m_folder.byIdDir() + "/" + byId);
    }

    // A station (--json) under way, its file read and its folder watched:
    // the failed upload of a link to no device shows it.
    std::unique_ptr<CProcess> stationUnderWay()
    {
        plugNothing("usb-X");
        auto station = startStation({"--json"});
        if (!waitForEvent(*station, "error", "usb-X", 10s)) {
            ADD_FAILURE() << "not under way: " << station->out() << station->err();
        }
        return station;
    }

    // Waits until the station's --json output has the event.
    static bool waitForEvent(CProcess& process, const std::string& type, const std::string& port,
                             std::chrono::milliseconds limit = 40s)
    {
        const auto seen = [&] {
            const std::string out = process.out();
            // Whole lines only: the last may still be being written.
            return !eventsOf(events(out.substr(0, out.rfind('\n') + 1)), type, port).empty();
        };
        testsupport::waitUntil([&] { return seen() || !process.running(); }, limit, 20ms);
        return seen();
    }

    testsupport::TempDir m_dir;
    CDeviceFolder m_folder;
    std::string m_log = m_dir.file("station.jsonl");
    std::string m_file;
};

// One adapter, then two at once; the first stays plugged in after its
// upload and is not programmed again until it is unplugged and plugged in.
// Every upload has its one record in the log, with the file's hash.
TEST_F(StationE2E, ProgramsEachAppearanceOnceAndLogsEveryUpload)
{
    m_folder.addUsbTty("ttyUSB0", "0403", "6001", "A10K2B7X");
    m_file = firmwareFile(1);
    auto station = startStation({"--json", "--count", "4"});
    SimProcess a = plugAdapterA();
    ASSERT_TRUE(waitForEvent(*station, "start", kAdapterA)) << station->out() << station->err();
    SimProcess b = plugSim("usb-B");
    SimProcess c = plugSim("usb-C");
    ASSERT_TRUE(waitForEvent(*station, "done", kAdapterA)) << station->out() << station->err();
    nlohmann::json reportA = a.report();
    // Still plugged in (its link stays): nothing more for it, while the
    // others are programmed.
    ASSERT_TRUE(waitForEvent(*station, "done", "usb-C"));
    ASSERT_TRUE(waitForEvent(*station, "done", "usb-B"));
    unplugAdapterA();
    ASSERT_TRUE(waitForEvent(*station, "detached", kAdapterA, 10s)) << station->out();
    SimProcess again = plugAdapterA();
    auto status = station->wait(40s);

    ASSERT_TRUE(status) << "still running: " << station->out();
    EXPECT_EQ(*status, 0) << station->err();
    const auto all = events(station->out());
    EXPECT_EQ(eventsOf(all, "attached", kAdapterA).size(), 2u) << station->out();
    EXPECT_EQ(eventsOf(all, "start", kAdapterA).size(), 2u) << station->out();
    EXPECT_EQ(eventsOf(all, "done", kAdapterA).size(), 2u) << station->out();
    for (const char* port : {"usb-B", "usb-C"}) {
        EXPECT_EQ(eventsOf(all, "attached", port).size(), 1u) << station->out();
        EXPECT_EQ(eventsOf(all, "start", port).size(), 1u) << station->out();
        EXPECT_EQ(eventsOf(all, "done", port).size(), 1u) << station->out();
    }
    const auto pages = imagePages(m_file);
    for (nlohmann::json report : {reportA, b.report(), c.report(), again.report()}) {
        EXPECT_TRUE(report["completed"].get<bool>());
        EXPECT_EQ(receivedPages(report), pages);
    }

    const auto records = finished(logRecords(m_log));
    ASSERT_EQ(records.size(), 4u) << testsupport::readFile(m_log);
    for (const auto& r : records) {
        EXPECT_EQ(r["result"], "done") << r.dump();
        EXPECT_EQ(r["sha256"], sha256sum(m_file));
        EXPECT_EQ(r["size"], std::filesystem::file_size(m_file));
        EXPECT_EQ(r["file"], canonical(m_file));
        EXPECT_EQ(r["pages"], 1);
        EXPECT_EQ(r["pagesSent"], 1);
        EXPECT_GT(r["durationMs"].get<int>(), 1000);
        EXPECT_EQ(r["exitCode"], 0);
    }
    const auto ofA = recordsOf(records, kAdapterA);
    ASSERT_EQ(ofA.size(), 2u);
    EXPECT_EQ(ofA[0]["device"], a.port);
    EXPECT_EQ(ofA[1]["device"], again.port);
    for (const auto& r : ofA) {
        EXPECT_EQ(r["byId"], kAdapterA);
        EXPECT_EQ(r["usbSerial"], "A10K2B7X");
        EXPECT_EQ(r["vendorId"], "0403");
        EXPECT_EQ(r["productId"], "6001");
    }
    const auto ofB = recordsOf(records, "usb-B");
    ASSERT_EQ(ofB.size(), 1u);
    EXPECT_EQ(ofB[0]["byId"], "usb-B");
    EXPECT_TRUE(ofB[0]["usbSerial"].is_null()) << "sysfs knows nothing of it";
}

// An adapter unplugged in the middle of its upload ends it with the line
// gone; the other instrument is programmed all the same.
TEST_F(StationE2E, AVanishedDeviceFailsAloneWithTheLineGone)
{
    m_file = firmwareFile(2);
    auto station = startStation({"--json", "--count", "1"});
    SimProcess vanishing = plugSim("usb-V", {"--hangup-after-pages", "1", "--tolerance", "40"});
    // With --count 1 no second upload starts while one is under way that can
    // reach the count; the one that fails must be the first to start.
    ASSERT_TRUE(waitForEvent(*station, "start", "usb-V")) << station->out() << station->err();
    SimProcess good = plugSim("usb-G");
    auto status = station->wait(60s);

    ASSERT_TRUE(status) << "still running: " << station->out();
    EXPECT_EQ(*status, 5) << station->err();
    const auto all = events(station->out());
    const auto errors = eventsOf(all, "error", "usb-V");
    ASSERT_EQ(errors.size(), 1u) << station->out();
    EXPECT_EQ(errors[0]["id"], 112);
    EXPECT_EQ(eventsOf(all, "detached", "usb-V").size(), 1u) << station->out();
    EXPECT_EQ(eventsOf(all, "done", "usb-G").size(), 1u) << station->out();
    EXPECT_TRUE(eventsOf(all, "error", "usb-G").empty()) << station->out();
    EXPECT_TRUE(good.report()["completed"].get<bool>());
    EXPECT_NE(station->err().find("usb-V: Bytes written inconsistent with desired write."),
              std::string::npos)
        << station->err();

    const auto records = finished(logRecords(m_log));
    ASSERT_EQ(records.size(), 2u) << testsupport::readFile(m_log);
    const auto v = recordsOf(records, "usb-V");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]["result"], "failed");
    EXPECT_EQ(v[0]["id"], 112);
    EXPECT_EQ(v[0]["message"], "Bytes written inconsistent with desired write.");
    EXPECT_EQ(v[0]["pagesSent"], vanishing.report()["pages"].size());
    const auto g = recordsOf(records, "usb-G");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0]["result"], "done");
    EXPECT_EQ(g[0]["pagesSent"], 2);
}

// Ctrl-C (or SIGTERM, or the terminal's hang-up) while an upload runs: it
// finishes, nothing new is started, and the station ends with its result.
// Only after Ctrl-C is "Ctrl-C again" what interrupts.
struct StopCase {
    int signal;
    const char* says;
};
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << "signal " << c.signal;
}
class StationStopE2E : public StationE2E, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StationStopE2E, LetsTheRunningUploadFinishAndStartsNoOther)
{
    m_file = firmwareFile(1);
    auto station = startStation({"--json"});
    SimProcess a = plugSim("usb-A");
    ASSERT_TRUE(waitForEvent(*station, "connected", "usb-A")) << station->out() << station->err();
    station->signal(GetParam().signal);
    SimProcess late = plugSim("usb-L");
    auto status = station->wait(40s);

    ASSERT_TRUE(status) << "still running: " << station->out();
    EXPECT_EQ(*status, 0) << station->err();
    const auto all = events(station->out());
    EXPECT_EQ(eventsOf(all, "done", "usb-A").size(), 1u) << station->out();
    EXPECT_TRUE(a.report()["completed"].get<bool>());
    EXPECT_TRUE(eventsOf(all, "start", "usb-L").empty()) << station->out();
    EXPECT_NE(station->err().find(std::string("stopping: letting 1 upload finish (") +
                                  GetParam().says + " interrupts them)"),
              std::string::npos)
        << station->err();
    if (GetParam().signal != SIGINT) {
        EXPECT_EQ(station->err().find("Ctrl-C"), std::string::npos) << station->err();
    }
    EXPECT_EQ(late.report(1s)["bytes"], 0) << "never opened";
    const auto records = finished(logRecords(m_log));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], "done");
}

INSTANTIATE_TEST_SUITE_P(Signals, StationStopE2E,
                         ::testing::Values(StopCase{SIGINT, "Ctrl-C again"},
                                           StopCase{SIGTERM, "a second signal"},
                                           StopCase{SIGHUP, "a second signal"}),
                         [](const auto& info) {
                             return std::string(info.param.signal == SIGINT    ? "CtrlC"
                                                : info.param.signal == SIGTERM ? "Term"
                                                                               : "HangUp");
                         });

// A second Ctrl-C stops the running uploads at their next byte, as upload's
// one does: exit 130, the port let go, the record says interrupted.
TEST_F(StationE2E, SecondCtrlCInterruptsTheRunningUploads)
{
    m_file = firmwareFile(1);
    auto station = startStation({"--json"});
    SimProcess a = plugSim("usb-A");
    ASSERT_TRUE(waitForEvent(*station, "start", "usb-A")) << station->out() << station->err();
    station->signal(SIGINT);
    // Two signals that come before the first is handled are one: the
    // second goes once the station has told of the first.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return station->err().find("stopping: letting 1 upload") != std::string::npos; }, 10s,
        20ms))
        << station->err();
    station->signal(SIGINT);
    auto status = station->wait(10s);

    ASSERT_TRUE(status) << "still running after two Ctrl-C: " << station->out();
    EXPECT_EQ(*status, 130) << station->err();
    EXPECT_TRUE(a.process->wait(5s)) << "the port was not let go";
    EXPECT_FALSE(a.report()["completed"].get<bool>());
    const auto records = finished(logRecords(m_log));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], "interrupted");
    EXPECT_EQ(records[0]["exitCode"], 130);
}

// On a terminal: a status line per adapter and the total line.
TEST_F(StationE2E, TerminalShowsAStatusLinePerDeviceAndTheTotals)
{
    m_file = firmwareFile(1);
    testsupport::CTerminal terminal(100);
    auto station = startStation({"--count", "1"}, terminal.slavePath());
    SimProcess a = plugSim("usb-A");
    auto status = station->wait(40s);
    terminal.stop();

    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << station->err();
    const std::string screen = terminal.output();
    EXPECT_NE(screen.find("total: 0 done, 0 failed, 1 running"), std::string::npos) << screen;
    EXPECT_NE(screen.find("total: 1 done, 0 failed, 0 running"), std::string::npos) << screen;
    EXPECT_NE(screen.find("usb-A [##############################] 1/1 page 100%"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("  done"), std::string::npos) << screen;
}

// What was checked is what is sent: once the file has changed, the station
// sends nothing more of it (and does not send the new file unchecked).
TEST_F(StationE2E, AFileChangedSinceTheStartIsNotSent)
{
    m_file = firmwareFile(1);
    auto station = stationUnderWay();
    ASSERT_FALSE(HasFailure());
    testsupport::writeFile(m_file, testsupport::writeS2Records({{0x010000, {1, 2, 3}}}));
    SimProcess b = plugSim("usb-B");
    ASSERT_TRUE(waitForEvent(*station, "error", "usb-B", 10s)) << station->out();
    station->signal(SIGINT);
    auto status = station->wait(10s);

    ASSERT_TRUE(status) << "still running after Ctrl-C";
    EXPECT_EQ(*status, 4) << "the missing device's code, the highest";
    const auto errors = eventsOf(events(station->out()), "error", "usb-B");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["exitCode"], 3);
    EXPECT_NE(errors[0]["detail"].get<std::string>().find("has changed"), std::string::npos)
        << errors[0].dump();
    EXPECT_EQ(b.report(1s)["bytes"], 0) << "nothing sent";
    const auto records = recordsOf(finished(logRecords(m_log)), "usb-B");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["exitCode"], 3);
    EXPECT_EQ(records[0]["pagesSent"], 0);
}

// A file gone since the start is said to be gone (not changed): nothing is
// sent, and its record has the tool's own message and no string-table id.
TEST_F(StationE2E, AFileGoneSinceTheStartIsNotSentAndSaysSo)
{
    m_file = firmwareFile(1);
    auto station = stationUnderWay();
    ASSERT_FALSE(HasFailure());
    std::filesystem::remove(m_file);
    plugNothing("usb-Y");
    ASSERT_TRUE(waitForEvent(*station, "error", "usb-Y", 10s)) << station->out();
    station->signal(SIGINT);
    auto status = station->wait(10s);

    ASSERT_TRUE(status) << "still running after Ctrl-C";
    const auto errors = eventsOf(events(station->out()), "error", "usb-Y");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["exitCode"], 3);
    EXPECT_EQ(errors[0]["message"], "Could not open file.") << errors[0].dump();
    const std::string detail = errors[0]["detail"];
    EXPECT_NE(detail.find(m_file + " can no longer be read (No such file"), std::string::npos)
        << detail;
    EXPECT_EQ(detail.find("has changed"), std::string::npos) << detail;
    EXPECT_NE(
        station->err().find("usb-Y: Could not open file. (" + m_file + " can no longer be read"),
        std::string::npos)
        << station->err();
    const auto records = recordsOf(finished(logRecords(m_log)), "usb-Y");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], "failed");
    EXPECT_TRUE(records[0]["id"].is_null()) << records[0].dump();
    EXPECT_EQ(records[0]["message"], "Could not open file.");
    EXPECT_EQ(records[0]["detail"], detail);
    EXPECT_EQ(records[0]["exitCode"], 3);
    EXPECT_EQ(records[0]["pagesSent"], 0);
}

// One station at a time on a folder, known by its real path: a second one
// (here through a link to the folder) refuses to start, names the first's
// process, and leaves no trace in its log; once the first has ended, the
// folder is free.
TEST_F(StationE2E, ASecondStationOnTheFolderRefusesToStart)
{
    m_file = firmwareFile(1);
    auto first = stationUnderWay();
    ASSERT_FALSE(HasFailure());
    const std::string link = m_dir.file("by-id-link");
    std::filesystem::create_symlink(m_folder.byIdDir(), link);
    const std::string secondLog = m_dir.file("second.jsonl");
    const auto second =
        runCli({"station", m_file, "--watch", link, "--log", secondLog}, environment(), 10s);

    EXPECT_EQ(second.exitCode, 4) << second.err;
    EXPECT_NE(
        second.err.find(canonical(m_folder.byIdDir()) + " is watched by another station (process " +
                        std::to_string(first->pid())),
        std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_FALSE(std::filesystem::exists(secondLog));
    EXPECT_TRUE(first->running());

    first->signal(SIGINT);
    ASSERT_TRUE(first->wait(10s));
    auto again = startStation({"--json"});
    EXPECT_TRUE(waitForEvent(*again, "error", "usb-X", 10s)) << again->out() << again->err();
    again->signal(SIGINT);
    EXPECT_EQ(again->wait(10s), std::optional<int>(4)) << again->err();
}

// Without --watch the station watches serial/by-id of the device folder
// (TARNEL_DEV_DIR here), as --port looks names up there; with --watch DIR
// the record's byId is the link's name in DIR.
TEST_F(StationE2E, WatchesTheDeviceFoldersByIdAndLogsTheLinksName)
{
    m_file = firmwareFile(1);
    const std::string lab = m_dir.file("lab");
    std::filesystem::create_directory(lab);
    const std::string labLog = m_dir.file("lab.jsonl");
    testsupport::CProcess byDefault(
        {cliPath(), "station", m_file, "--settle", "50", "--json", "--count", "1", "--log", m_log},
        environment());
    testsupport::CProcess watching({cliPath(), "station", m_file, "--watch", lab, "--settle", "50",
                                    "--json", "--count", "1", "--log", labLog},
                                   environment());
    SimProcess a = plugSim("usb-A");
    SimProcess b = startSim({"--link", lab + "/bench-1"});
    const auto defaultStatus = byDefault.wait(40s);
    const auto watchingStatus = watching.wait(40s);

    ASSERT_TRUE(defaultStatus) << "still running: " << byDefault.out() << byDefault.err();
    EXPECT_EQ(*defaultStatus, 0) << byDefault.err();
    EXPECT_EQ(eventsOf(events(byDefault.out()), "done", "usb-A").size(), 1u) << byDefault.out();
    ASSERT_TRUE(watchingStatus) << "still running: " << watching.out() << watching.err();
    EXPECT_EQ(*watchingStatus, 0) << watching.err();
    for (const auto& [log, name, sim] :
         {std::tuple{m_log, "usb-A", &a}, std::tuple{labLog, "bench-1", &b}}) {
        const auto records = finished(logRecords(log));
        ASSERT_EQ(records.size(), 1u) << testsupport::readFile(log);
        EXPECT_EQ(records[0]["result"], "done");
        EXPECT_EQ(records[0]["port"], name);
        EXPECT_EQ(records[0]["byId"], name) << records[0].dump();
        EXPECT_EQ(records[0]["device"], sim->port);
    }
}

// The file is checked before anything is watched: one that cannot be sent
// (or, with --strict, has warnings) keeps the station from starting.
TEST_F(StationE2E, RefusesToStartOnAFileThatFailsTheCheck)
{
    const std::string noPages = m_dir.file("empty.mot");
    testsupport::writeFile(noPages, "S0030000FC\r\n");
    std::string damaged = testsupport::writeS2Records({{0x010000, {1, 2, 3, 4}}});
    damaged[damaged.find("\r\nS8") - 1] ^= 1;  // the data record's checksum
    const std::string badChecksum = m_dir.file("damaged.mot");
    testsupport::writeFile(badChecksum, damaged);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    const std::vector<Case> cases{
        {{"station", noPages, "--watch", m_folder.byIdDir()}, 3, "empty.mot"},
        {{"station", badChecksum, "--watch", m_folder.byIdDir(), "--strict"}, 3, "damaged.mot"},
        {{"station", noPages, "--watch", m_dir.file("no-such-folder")}, 2, "no such folder"},
        {{"station", noPages, "--watch", noPages}, 2, "empty.mot: not a folder"},
        {{"station", noPages, "--count", "0"},
         2,
         "--count: must be a whole number from 1 to 2147483647, not 0"},
        {{"station", noPages, "--settle", "-1"},
         2,
         "--settle: must be a whole number from 0 to 2147483647, not -1"},
    };
    for (const Case& c : cases) {
        const auto run = runCli(c.args, environment(), 10s);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// upload --log: the record names the adapter as udev and sysfs do.
TEST_F(StationE2E, UploadLogsItsRecordWithTheAdaptersIdentity)
{
    m_folder.addUsbTty("ttyUSB0", "0403", "6001", "A10K2B7X");
    m_file = firmwareFile(1);
    SimProcess a = plugAdapterA();
    const auto run =
        runCli({"upload", m_file, "--port", m_folder.byIdDir() + "/" + kAdapterA, "--log", m_log},
               environment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto records = finished(logRecords(m_log));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], "done");
    EXPECT_EQ(records[0]["device"], a.port);
    EXPECT_EQ(records[0]["byId"], kAdapterA);
    EXPECT_EQ(records[0]["usbSerial"], "A10K2B7X");
    EXPECT_EQ(records[0]["vendorId"], "0403");
    EXPECT_EQ(records[0]["sha256"], sha256sum(m_file));
}

// upload --simulate --log: what is checked, hashed and logged is what is
// sent. The file is replaced by another (the same page with other bytes)
// the moment it is first opened: the upload reads it once, so the simulated
// instrument receives what the record describes, while any later open
// would read the other file.
TEST(UploadLogSimulated, RecordIsOfTheBytesSentThoughTheFileChangesMeanwhile)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/firmware.mot";
    const std::string log = dir.path() + "/log.jsonl";
    const std::string first =
        testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x11)}});
    const std::string other =
        testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x22)}});
    testsupport::writeFile(dir.path() + "/first.mot", first);
    testsupport::writeFile(file, first);
    testsupport::writeFile(dir.path() + "/other.mot", other);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> replaced{false};
    std::thread replacer([&] {
        alignas(inotify_event) char buffer[4096];
        while (!done && !replaced) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n && !replaced;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string(event->name) == "firmware.mot") {
                    // The reader's descriptor keeps the first file's bytes.
                    replaced = ::rename((dir.path() + "/other.mot").c_str(), file.c_str()) == 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    });
    const auto run = runCli({"upload", file, "--simulate", "--log", log});
    done = true;
    replacer.join();
    ::close(watch);
    ASSERT_TRUE(replaced) << "the file was not replaced when it was opened";
    EXPECT_EQ(testsupport::readFile(file), other);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("verified: 1 page"), std::string::npos) << run.out << run.err;
    const auto records = finished(logRecords(log));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["result"], "done") << records[0].dump();
    EXPECT_EQ(records[0]["sha256"], sha256sum(dir.path() + "/first.mot")) << records[0].dump();
    EXPECT_EQ(records[0]["size"], first.size()) << records[0].dump();
}

// The bytes of a name in upper-case hex, as the JSON writers keep them.
std::string hexOf(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

// A Latin-1 file name (not UTF-8): every JSON writer writes it with U+FFFD
// and its bytes in hex beside it, and goes on.
TEST(ForeignNames, EveryJsonWriterGoesOnAndKeepsTheBytes)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/fw-\xE9t\xE9.mot";
    testsupport::writeFile(
        file, testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x5A)}}));
    const std::string shown = "fw-\xEF\xBF\xBDt\xEF\xBF\xBD.mot";
    for (const char* command : {"info", "image"}) {
        const auto run = runCli({command, file, "--json"});
        ASSERT_EQ(run.exitCode, 0) << command << ": " << run.err;
        const nlohmann::json summary = nlohmann::json::parse(run.out);
        EXPECT_TRUE(summary["file"].get<std::string>().ends_with(shown)) << run.out;
        EXPECT_EQ(summary["pathBytes"], hexOf(file)) << run.out;
    }

    const std::string port = dir.path() + "/tty\xE9";
    const auto missing = runCli({"upload", file, "--json", "--port", port});
    EXPECT_EQ(missing.exitCode, 4) << missing.err;
    const auto errors = eventsOf(events(missing.out), "error");
    ASSERT_EQ(errors.size(), 1u) << missing.out;
    EXPECT_TRUE(errors[0]["port"].get<std::string>().ends_with("tty\xEF\xBF\xBD")) << missing.out;

    const std::string log = dir.path() + "/log.jsonl";
    const auto run = runCli({"upload", file, "--simulate", "--log", log});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto records = logRecords(log);
    ASSERT_EQ(finished(records).size(), 1u) << testsupport::readFile(log);
    for (const auto& record : records) {
        EXPECT_TRUE(record["file"].get<std::string>().ends_with(shown)) << record;
        EXPECT_EQ(record["pathBytes"], hexOf(canonical(file))) << record;
    }
    EXPECT_EQ(records.back()["result"], "done");
}

// A record that the log cannot take: the upload's exit code is 6, and the
// message says how the upload itself ended. Without its start in the log
// (/dev/full) nothing is sent; an end that does not fit (a file size limit
// that the start still fits under, as on a disk that fills meanwhile)
// leaves no part of itself in the log.
TEST(LogNotKept, TheUploadExitsSixAndSaysHowItEnded)
{
    testsupport::TempDir dir;
    const std::string file = dir.path() + "/fw.mot";
    testsupport::writeFile(
        file, testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(256, 0x5A)}}));
    if (::access("/dev/full", W_OK) == 0) {
        const auto full = runCli({"upload", file, "--simulate", "--log", "/dev/full"});
        EXPECT_EQ(full.exitCode, 6) << full.err;
        EXPECT_NE(full.err.find("/dev/full: the start of simulator could not be recorded"),
                  std::string::npos)
            << full.err;
        EXPECT_NE(full.err.find("nothing was sent"), std::string::npos) << full.err;
        EXPECT_EQ(full.out.find("verified"), std::string::npos) << full.out;
    }

    // How long the records of this upload are.
    const std::string sample = dir.path() + "/sample.jsonl";
    ASSERT_EQ(runCli({"upload", file, "--simulate", "--log", sample}).exitCode, 0);
    const std::string lines = testsupport::readFile(sample);
    const std::size_t startLength = lines.find('\n') + 1;
    const std::size_t endLength = lines.size() - startLength;
    // Files of this run may grow to 1024 bytes (ulimit -f 2): the log has
    // room for the start and half the end.
    const std::string log = dir.path() + "/log.jsonl";
    const std::size_t room = startLength + endLength / 2;
    const std::string before = std::string(1024 - room - 1, 'x') + '\n';
    testsupport::writeFile(log, before);
    const auto cut =
        testsupport::runProgram({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                                 cliPath(), "upload", file, "--simulate", "--log", log});
    EXPECT_EQ(cut.exitCode, 6) << cut.err;
    EXPECT_NE(cut.err.find(log + ": the record of simulator was not kept"), std::string::npos)
        << cut.err;
    EXPECT_NE(cut.err.find("the upload itself: done, 1 page sent"), std::string::npos) << cut.err;
    EXPECT_NE(cut.out.find("verified: 1 page"), std::string::npos) << cut.out;
    // The start whole, the end not at all. (The records' lengths vary by a
    // byte or two between runs: the pseudo-terminal's number, the time.)
    const std::string kept = testsupport::readFile(log);
    ASSERT_EQ(kept.substr(0, before.size()), before);
    const std::string rest = kept.substr(before.size());
    ASSERT_FALSE(rest.empty()) << "the start is missing";
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << "one whole line: " << rest;
    EXPECT_EQ(nlohmann::json::parse(rest)["result"], "started");
}

// A station goes on with a link whose name is not UTF-8, and logs it with
// the name's bytes; a log moved away and made anew (logrotate) gets the
// records that follow.
TEST_F(StationE2E, ForeignLinkNamesAndARotatedLog)
{
    m_file = firmwareFile(1);
    const std::string foreign = "usb-\xE9";
    auto station = startStation({"--json", "--count", "2"});
    SimProcess a = plugSim(foreign);
    const std::string shown = "usb-\xEF\xBF\xBD";
    ASSERT_TRUE(waitForEvent(*station, "done", shown)) << station->out() << station->err();
    ASSERT_EQ(std::rename(m_log.c_str(), (m_log + ".1").c_str()), 0);
    testsupport::writeFile(m_log, "");
    SimProcess b = plugSim("usb-B");
    auto status = station->wait(40s);
    ASSERT_TRUE(status) << "still running: " << station->out();
    EXPECT_EQ(*status, 0) << station->err();
    EXPECT_EQ(eventsOf(events(station->out()), "attached", shown).size(), 1u) << station->out();

    const auto before = finished(logRecords(m_log + ".1"));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0]["port"], shown);
    EXPECT_EQ(before[0]["portBytes"], hexOf(foreign));
    EXPECT_EQ(before[0]["result"], "done");
    const auto after = finished(logRecords(m_log));
    ASSERT_EQ(after.size(), 1u) << testsupport::readFile(m_log);
    EXPECT_EQ(after[0]["port"], "usb-B");
    EXPECT_EQ(after[0]["result"], "done");
}

}  // namespace
