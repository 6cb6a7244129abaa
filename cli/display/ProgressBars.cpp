#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/display/InPlaceBlock.h"
#include "cli/display/PortBars.h"
#include "cli/display/PortProgress.h"
#include "cli/display/ProgressLayout.h"
#include "cli/display/RedrawTicker.h"
#include "cli/display/UploadProgress.h"

namespace cli {

namespace {

// One line per port, in the order the ports started; every event redraws
// all of them in place (cursor up, clear line), and so does a ticker twice a
// second while a port is busy, so the clocks move during the long pauses.
// Each line is fitted to the terminal's width as it is at the redraw, so no
// line wraps and the block stays in place; a change of the window size
// redraws within a tenth of a second.
class CProgressBars final : public CPortBars<IUploadObserver, PortProgress> {
public:
    CProgressBars(std::ostream& out, int terminal) : m_block(out, terminal), m_ticker(m_mutex)
    {
        m_ticker.start([this] { return busy(); }, [this] { redraw(); });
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
    bool busy()
    {
        bool busy = false;
        for (const auto& name : m_order) {
            busy = busy || !m_ports[name].finished;
        }
        return busy;
    }

    void redraw() override
    {
        const std::size_t labelColumn = labelColumnOf(m_order);
        const std::size_t width = m_block.width();
        std::vector<std::string> lines;
        for (const auto& name : m_order) {
            const PortProgress& s = m_ports[name];
            lines.push_back(layoutBarLine(
                barFieldsOf(name, s, PortProgress::Clock::now(), !s.finished), labelColumn, width));
        }
        m_block.draw(lines);
    }

    CInPlaceBlock m_block;
    CRedrawTicker m_ticker;  // the last: started once the rest is there
};

}  // namespace

std::unique_ptr<IUploadObserver> makeProgressBars(std::ostream& out, int terminal)
{
    return std::make_unique<CProgressBars>(out, terminal);
}

}  // namespace cli
