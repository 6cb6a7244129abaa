// What the station writes without a terminal: plain lines, or JSON events,
// whole also when the ports' threads and the station's own write at once.
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/station/StationDisplay.h"

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One device's whole appearance, as the station and its upload tell it.
void oneAppearance(cli::IStationObserver& display, const std::string& port)
{
    display.onAttached(port);
    display.onStart(port, 1);
    display.onTotals(0, 0, 1);
    display.onConnected(port);
    display.onPage(port, 1, 1, 0x0100);
    display.onDone(port, 1);
    display.onTotals(1, 0, 0);
    display.onDetached(port);
}

TEST(StationDisplay, PlainLinesTellComingsGoingsAndTotals)
{
    std::ostringstream out;
    auto display = cli::makeStationLines(out);
    oneAppearance(*display, "usb-A");
    display->onStopping(false, 2, cli::StopCause::CtrlC);
    EXPECT_EQ(linesOf(out.str()),
              (std::vector<std::string>{
                  "usb-A: attached", "usb-A: connecting, 1 page to send", "usb-A: connected",
                  "usb-A: page 1/1 (0x0100)", "usb-A: 1 page sent",
                  "total: 1 done, 0 failed, 0 running", "usb-A: detached",
                  "stopping: letting 2 uploads finish (Ctrl-C again interrupts them)"}));
}

// "Ctrl-C again" only after Ctrl-C: after SIGTERM or a hang-up a second
// signal interrupts.
TEST(StationDisplay, StoppingSaysWhatInterruptsTheUploads)
{
    const std::vector<std::pair<cli::StopCause, std::string>> cases{
        {cli::StopCause::CtrlC, "stopping: letting 1 upload finish (Ctrl-C again interrupts them)"},
        {cli::StopCause::Signal,
         "stopping: letting 1 upload finish (a second signal interrupts them)"},
    };
    for (const auto& [cause, line] : cases) {
        std::ostringstream out;
        cli::makeStationLines(out)->onStopping(false, 1, cause);
        EXPECT_EQ(out.str(), line + "\n");
        std::ostringstream interrupting;
        cli::makeStationLines(interrupting)->onStopping(true, 1, cause);
        EXPECT_EQ(interrupting.str(), "stopping: interrupting 1 upload\n");
    }
}

TEST(StationDisplay, JsonHasUploadsEventsAndAttachedDetached)
{
    std::ostringstream out;
    auto display = cli::makeStationJson(out);
    oneAppearance(*display, "usb-A");
    std::vector<std::string> types;
    for (const auto& line : linesOf(out.str())) {
        const auto event = nlohmann::json::parse(line);
        EXPECT_EQ(event["port"], "usb-A") << line;
        types.push_back(event["event"]);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"attached", "start", "connected", "page", "done",
                                               "detached"}));
    EXPECT_EQ(linesOf(out.str()).front(), R"({"event":"attached","port":"usb-A"})");
}

TEST(StationDisplay, LinesFromManyThreadsStayWhole)
{
    std::ostringstream out;
    auto display = cli::makeStationJson(out);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&display, t] {
            for (int i = 0; i < 200; ++i) {
                oneAppearance(*display, "usb-" + std::to_string(t));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = linesOf(out.str());
    EXPECT_EQ(lines.size(), 6u * 200u * 6u);
    for (const auto& line : lines) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
}

}  // namespace
