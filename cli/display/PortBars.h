#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cli {

// What the bars of upload and station keep and do alike: a line per port in
// the order the ports came, each port's progress (a PortProgress) moved on
// by its upload's connect and pages, and the block redrawn at each event.
template <class Observer, class State>
class CPortBars : public Observer {
public:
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

protected:
    // The whole block again; called with m_mutex held.
    virtual void redraw() = 0;

    std::mutex m_mutex;  // guards the display's state, this and its own
    std::map<std::string, State> m_ports;
    std::vector<std::string> m_order;  // the ports' lines, top down
};

}  // namespace cli
