#include <condition_variable>
#include <cstdio>
#include <map>
#include <thread>

#include "cli/UploadProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string mmss(std::uint32_t ms)
{
    char text[16];
    std::uint32_t s = (ms + 500) / 1000;
    std::snprintf(text, sizeof text, "%02u:%02u", s / 60, s % 60);
    return text;
}

// One line per port, in the order the ports started; every event redraws
// all of them in place (cursor up, clear line), and so does a ticker twice a
// second while a port is busy, so the clocks move during the long pauses.
class CProgressBars final : public IUploadObserver {
public:
    explicit CProgressBars(std::ostream& out) : m_out(out), m_ticker([this] { tick(); }) {}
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
        m_ports[port] = State{Clock::now(), Clock::now(), pages, 0, false, "connecting"};
        redraw();
    }
    void onConnected(const std::string& port) override
    {
        std::lock_guard lock(m_mutex);
        auto& s = m_ports[port];
        s.connected = true;
        s.eventAt = Clock::now();
        s.status = "sending pages";
        redraw();
    }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        std::lock_guard lock(m_mutex);
        auto& s = m_ports[port];
        s.done = done;
        s.total = total;
        s.eventAt = Clock::now();
        char text[32];
        std::snprintf(text, sizeof text, done == total ? "finishing" : "page 0x%04X", pageNumber);
        s.status = text;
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
    struct State {
        Clock::time_point startedAt;
        Clock::time_point eventAt;  // of the last page (or the connect)
        int total = 0;
        int done = 0;
        bool connected = false;
        std::string status;
        bool finished = false;
    };

    void tick()
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stop; })) {
            bool busy = false;
            for (const auto& name : m_order) {
                busy = busy || !m_ports[name].finished;
            }
            if (busy) {
                redraw();
            }
        }
    }

    void redraw()
    {
        if (m_drawn > 0) {
            m_out << "\x1b[" << m_drawn << 'A';
        }
        std::size_t width = 0;
        for (const auto& name : m_order) {
            width = std::max(width, name.size());
        }
        for (const auto& name : m_order) {
            m_out << "\r\x1b[2K" << line(name, width) << '\n';
        }
        m_drawn = m_order.size();
        m_out.flush();
    }

    std::string line(const std::string& name, std::size_t width)
    {
        const State& s = m_ports[name];
        constexpr int kBar = 30;
        int percent = s.total > 0 ? s.done * 100 / s.total : (s.finished ? 100 : 0);
        int filled = percent * kBar / 100;
        auto elapsed = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.startedAt)
                .count());
        std::string text = name + std::string(width - name.size(), ' ') + " [" +
                           std::string(filled, '#') + std::string(kBar - filled, ' ') + "] ";
        char figures[96];
        std::snprintf(figures, sizeof figures, "%d/%d pages %3d%%  %s elapsed", s.done, s.total,
                      percent, mmss(elapsed).c_str());
        text += figures;
        if (!s.finished) {
            // The pacing is fixed: what is left at the last event, counted down since.
            std::int64_t left = remainingMs(s.connected, elapsed, s.done, s.total);
            if (s.connected) {
                left -=
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.eventAt)
                        .count();
            }
            text +=
                "  " + mmss(static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0))) + " left";
        }
        return text + "  " + s.status;
    }

    std::ostream& m_out;
    std::mutex m_mutex;
    std::map<std::string, State> m_ports;
    std::vector<std::string> m_order;
    std::size_t m_drawn = 0;
    bool m_stop = false;
    std::condition_variable m_wake;
    std::thread m_ticker;  // last: starts once the rest is there
};

}  // namespace

std::unique_ptr<IUploadObserver> makeProgressBars(std::ostream& out)
{
    return std::make_unique<CProgressBars>(out);
}
