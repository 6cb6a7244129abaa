#include <condition_variable>
#include <map>
#include <thread>

#include "cli/display/PortProgress.h"
#include "cli/display/ProgressLayout.h"
#include "cli/display/TerminalWidth.h"
#include "cli/display/UploadProgress.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// One line per port, in the order the ports started; every event redraws
// all of them in place (cursor up, clear line), and so does a ticker twice a
// second while a port is busy, so the clocks move during the long pauses.
// Each line is fitted to the terminal's width as it is at the redraw, so no
// line wraps and the block stays in place; a change of the window size
// redraws within a tenth of a second.
class CProgressBars final : public IUploadObserver {
public:
    CProgressBars(std::ostream& out, int terminal) : m_out(out), m_terminal(terminal)
    {
        // Window-size changes reach the ticker alone, not the threads
        // started after the bars (the ports' uploads).
        routeWindowSizeChanges(false);
        watchWindowSize();
        m_ticker = std::thread([this] {
            routeWindowSizeChanges(true);
            tick();
        });
    }
    ~CProgressBars() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_ticker.join();
    }

    void onStart(const std::string& port, int pages) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_ports.count(port)) {
            m_order.push_back(port);
        }
        m_ports[port] = PortProgress{};
        m_ports[port].start(pages);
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
    void onDone(const std::string& port, int pages) override
    {
        std::lock_guard lock(m_mutex);
        auto& s = m_ports[port];
        s.done = pages;
        s.finished = true;
        s.status = "done";
        redraw();
    }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        std::lock_guard lock(m_mutex);
        auto& s = m_ports[port];
        s.finished = true;
        s.status = "FAILED: " + failureText(failure);
        redraw();
    }

private:
    using State = PortProgress;

    void tick()
    {
        std::unique_lock lock(m_mutex);
        for (int ticks = 1;
             !m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
             ++ticks) {
            bool busy = false;
            for (const auto& name : m_order) {
                busy = busy || !m_ports[name].finished;
            }
            if (windowSizeChanged() || (busy && ticks % 5 == 0)) {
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
        for (const auto& name : m_order) {
            m_out << "\r\x1b[2K" << layoutBarLine(fields(name), labelColumn, width) << '\n';
        }
        m_drawn = m_order.size();
        m_out.flush();
    }

    BarFields fields(const std::string& name)
    {
        const State& s = m_ports[name];
        const auto now = Clock::now();
        BarFields f;
        f.label = name;
        f.done = s.done;
        f.total = s.total;
        f.finished = s.finished;
        f.elapsedMs = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now - s.startedAt).count());
        if (!s.finished) {
            // The pacing is fixed: what is left at the last event, counted down since.
            std::int64_t left = remainingMs(s.connected, f.elapsedMs, s.done, s.total);
            if (s.connected) {
                left -=
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - s.eventAt).count();
            }
            f.leftMs = static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0));
        }
        f.status = s.status;
        return f;
    }

    std::ostream& m_out;
    int m_terminal;
    std::mutex m_mutex;
    std::map<std::string, State> m_ports;
    std::vector<std::string> m_order;
    std::size_t m_drawn = 0;
    bool m_stop = false;
    std::condition_variable m_wake;
    std::thread m_ticker;  // started once the rest is there
};

}  // namespace

std::unique_ptr<IUploadObserver> makeProgressBars(std::ostream& out, int terminal)
{
    return std::make_unique<CProgressBars>(out, terminal);
}

}  // namespace cli
