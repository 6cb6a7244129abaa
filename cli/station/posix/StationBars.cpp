#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

#include "cli/display/PortProgress.h"
#include "cli/display/ProgressLayout.h"
#include "cli/display/TerminalWidth.h"
#include "cli/station/StationDisplay.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// Window-size changes reach the ticker alone (the uploads' threads, started
// later, inherit the blocked signal).
void routeWindowChangesToThisThreadOnly(bool here)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    pthread_sigmask(here ? SIG_UNBLOCK : SIG_BLOCK, &set, nullptr);
}

// One line per port in the order they came, the total line under them;
// every event redraws the block in place, and so does a ticker while an
// upload runs (for its clocks) or the window changes size. A port that
// has been unplugged keeps its line, with its result, until the next one
// is plugged in.
class CStationBars final : public IStationObserver {
public:
    CStationBars(std::ostream& out, int terminal) : m_out(out), m_terminal(terminal)
    {
        routeWindowChangesToThisThreadOnly(false);
        watchWindowSize();
        std::lock_guard lock(m_mutex);
        redraw();
        m_ticker = std::thread([this] {
            routeWindowChangesToThisThreadOnly(true);
            tick();
        });
    }
    ~CStationBars() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_ticker.join();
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
    void onConnected(const std::string& port) override
    {
        std::lock_guard lock(m_mutex);
        m_ports[port].connect();
        redraw();
    }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        std::lock_guard lock(m_mutex);
        m_ports[port].page(done, total, pageNumber);
        redraw();
    }
    void onDone(const std::string& port, int pages) override { finish(port, "done", pages); }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        finish(port, "FAILED: " + failureText(failure), -1);
    }

private:
    struct State : PortProgress {
        Clock::time_point finishedAt = startedAt;
        bool running = false;
        bool gone = false;
    };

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

    void tick()
    {
        std::unique_lock lock(m_mutex);
        for (int ticks = 1;
             !m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
             ++ticks) {
            if (windowSizeChanged() || (m_running > 0 && ticks % 5 == 0)) {
                redraw();
            }
        }
    }

    void redraw()
    {
        if (m_drawn > 0) {
            m_out << "\x1b[" << m_drawn << 'A';
        }
        std::size_t labelColumn = 0;
        for (const auto& name : m_order) {
            labelColumn = std::max(labelColumn, columnsOf(name));
        }
        const std::size_t width = terminalColumns(m_terminal);
        // By-id names differ in their middle (the serial number), which a
        // shortened label would lose: the names stay whole, up to half the
        // width, and the rest of the line gives way instead.
        const std::size_t nameWidth = std::min(labelColumn, std::max(kLabelFloor, width / 2));
        for (const auto& name : m_order) {
            BarFields f = fields(name);
            f.label.clear();
            m_out << "\r\x1b[2K" << fitMiddle(name, nameWidth)
                  << layoutBarLine(f, 0, width > nameWidth ? width - nameWidth : 0) << '\n';
        }
        char total[96];
        std::snprintf(total, sizeof total, "total: %d done, %d failed, %d running", m_done,
                      m_failed, m_running);
        const std::string line = total + (m_running > 0 ? m_stopping : std::string());
        m_out << "\r\x1b[2K" << fitMiddle(line, std::min(width, columnsOf(line))) << '\n';
        m_drawn = m_order.size() + 1;
        m_out.flush();
    }

    BarFields fields(const std::string& name)
    {
        const State& s = m_ports[name];
        const auto now = s.finished ? s.finishedAt : Clock::now();
        BarFields f;
        f.label = name;
        f.done = s.done;
        f.total = s.total;
        f.finished = s.finished;
        f.status = s.status;
        if (!s.running && !s.finished) {
            return f;  // not started: no clocks
        }
        f.elapsedMs = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - s.startedAt).count());
        if (s.running) {
            std::int64_t left = remainingMs(s.connected, f.elapsedMs, s.done, s.total);
            if (s.connected) {
                left -=
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - s.eventAt).count();
            }
            f.leftMs = static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0));
        }
        return f;
    }

    std::ostream& m_out;
    int m_terminal;
    std::mutex m_mutex;
    std::map<std::string, State> m_ports;
    std::vector<std::string> m_order;
    std::size_t m_drawn = 0;
    int m_done = 0;
    int m_failed = 0;
    int m_running = 0;
    std::string m_stopping;  // said after the totals once stopped
    bool m_stop = false;
    std::condition_variable m_wake;
    std::thread m_ticker;  // started once the rest is there
};

}  // namespace

std::unique_ptr<IStationObserver> makeStationBars(std::ostream& out, int terminal)
{
    return std::make_unique<CStationBars>(out, terminal);
}

}  // namespace cli
