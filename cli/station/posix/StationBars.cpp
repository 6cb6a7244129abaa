#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/display/InPlaceBlock.h"
#include "cli/display/PortBars.h"
#include "cli/display/PortProgress.h"
#include "cli/display/ProgressLayout.h"
#include "cli/display/RedrawTicker.h"
#include "cli/station/StationDisplay.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// A port's line: its upload's progress, and whether it runs and is there.
struct StationPortProgress : PortProgress {
    Clock::time_point finishedAt = startedAt;
    bool running = false;
    bool gone = false;
};

// One line per port in the order they came, the total line under them;
// every event redraws the block in place, and so does a ticker while an
// upload runs (for its clocks) or the window changes size. A port that
// has been unplugged keeps its line, with its result, until the next one
// is plugged in.
class CStationBars final : public CPortBars<IStationObserver, StationPortProgress> {
public:
    CStationBars(std::ostream& out, int terminal) : m_block(out, terminal), m_ticker(m_mutex)
    {
        std::lock_guard lock(m_mutex);
        redraw();
        m_ticker.start([this] { return m_running > 0; }, [this] { redraw(); });
    }

    void onAttached(const std::string& port) override
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_order, [this](const std::string& name) { return m_ports[name].gone; });
        std::erase_if(m_ports, [](const auto& entry) { return entry.second.gone; });
        if (!m_ports.count(port)) {
            m_order.push_back(port);
        }
        State& s = m_ports[port];
        if (s.running) {
            s.gone = false;  // back while its last upload still runs
        } else {
            s = State{};
            s.status = "plugged in";
        }
        redraw();
    }
    void onDetached(const std::string& port) override
    {
        std::lock_guard lock(m_mutex);
        State& s = m_ports[port];
        s.gone = true;
        if (s.finished) {
            s.status += " (unplugged)";
        } else if (!s.running) {
            s.status = "unplugged";
        }
        redraw();
    }
    void onTotals(int done, int failed, int running) override
    {
        std::lock_guard lock(m_mutex);
        m_done = done;
        m_failed = failed;
        m_running = running;
        redraw();
    }

    void onStopping(bool interrupting, int, StopCause cause) override
    {
        std::lock_guard lock(m_mutex);
        m_stopping = interrupting ? std::string("  interrupting the uploads")
                                  : std::string("  stopping: ") + whatInterrupts(cause) +
                                        " interrupts the uploads";
        redraw();
    }

    void onStart(const std::string& port, int pages) override
    {
        std::lock_guard lock(m_mutex);
        State& s = m_ports[port];
        s.start(pages);
        s.running = true;
        redraw();
    }
    void onDone(const std::string& port, int pages) override { finish(port, "done", pages); }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        finish(port, "FAILED: " + failureText(failure), -1);
    }

private:
    using State = StationPortProgress;

    // `pages` sent, when the upload says (-1: as counted).
    void finish(const std::string& port, const std::string& status, int pages)
    {
        std::lock_guard lock(m_mutex);
        if (!m_ports.count(port)) {
            m_order.push_back(port);  // failed before it started (the file)
        }
        State& s = m_ports[port];
        s.running = false;
        s.finished = true;
        if (pages >= 0) {
            s.done = pages;
        }
        s.finishedAt = Clock::now();
        s.status = status + (s.gone ? " (unplugged)" : "");
        redraw();
    }

    void redraw() override
    {
        const std::size_t width = m_block.width();
        // By-id names differ in their middle (the serial number), which a
        // shortened label would lose: the names stay whole, up to half the
        // width, and the rest of the line gives way instead.
        const std::size_t nameWidth =
            std::min(labelColumnOf(m_order), std::max(kLabelFloor, width / 2));
        std::vector<std::string> lines;
        for (const auto& name : m_order) {
            BarFields f = fields(name);
            f.label.clear();
            lines.push_back(fitMiddle(name, nameWidth) +
                            layoutBarLine(f, 0, width > nameWidth ? width - nameWidth : 0));
        }
        char total[96];
        std::snprintf(total, sizeof total, "total: %d done, %d failed, %d running", m_done,
                      m_failed, m_running);
        const std::string line = total + (m_running > 0 ? m_stopping : std::string());
        lines.push_back(fitMiddle(line, std::min(width, columnsOf(line))));
        m_block.draw(lines);
    }

    BarFields fields(const std::string& name)
    {
        const State& s = m_ports[name];
        // Not started: no clocks.
        const auto now = s.finished ? s.finishedAt : s.running ? Clock::now() : s.startedAt;
        return barFieldsOf(name, s, now, s.running);
    }

    CInPlaceBlock m_block;
    int m_done = 0;
    int m_failed = 0;
    int m_running = 0;
    std::string m_stopping;  // said after the totals once stopped
    CRedrawTicker m_ticker;  // the last: started once the rest is there
};

}  // namespace

std::unique_ptr<IStationObserver> makeStationBars(std::ostream& out, int terminal)
{
    return std::make_unique<CStationBars>(out, terminal);
}

}  // namespace cli
