#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace cli {

// The thread that redraws a progress display between its events: every
// half second while the display says it is busy (so the clocks move during
// the long pauses), and within a tenth of a second of a change of the
// window size. It redraws under the display's mutex, which guards all the
// display draws from.
class CRedrawTicker {
public:
    // Watches the window size from now on; its changes reach the ticker
    // alone, not the threads started after it (the ports' uploads).
    explicit CRedrawTicker(std::mutex& mutex);
    // Stops and joins the thread: the last member of its display, so that
    // it goes before anything it draws.
    ~CRedrawTicker();
    CRedrawTicker(const CRedrawTicker&) = delete;
    CRedrawTicker& operator=(const CRedrawTicker&) = delete;

    // Starts the thread, once the display is there.
    void start(std::function<bool()> busy, std::function<void()> redraw);

private:
    std::mutex& m_mutex;
    bool m_stop = false;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace cli
