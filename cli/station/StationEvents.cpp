#include <iostream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/JsonText.h"
#include "cli/station/StationDisplay.h"

namespace cli {

namespace {

// The upload's own lines or events, with the ports' comings and goings
// between them; one lock keeps every line whole.
class CStationEvents final : public IStationObserver {
public:
    CStationEvents(std::ostream& out, bool json)
        : m_out(out), m_json(json), m_uploads(json ? makeJsonEvents(out) : makeProgressLines(out))
    {
    }

    void onStart(const std::string& port, int pages) override
    {
        std::lock_guard lock(m_mutex);
        m_uploads->onStart(port, pages);
    }
    void onConnected(const std::string& port) override
    {
        std::lock_guard lock(m_mutex);
        m_uploads->onConnected(port);
    }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        std::lock_guard lock(m_mutex);
        m_uploads->onPage(port, done, total, pageNumber);
    }
    void onDone(const std::string& port, int pages) override
    {
        std::lock_guard lock(m_mutex);
        m_uploads->onDone(port, pages);
    }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        std::lock_guard lock(m_mutex);
        m_uploads->onFailure(port, failure);
    }
    void onAttached(const std::string& port) override { coming(port, "attached"); }
    void onDetached(const std::string& port) override { coming(port, "detached"); }
    void onTotals(int done, int failed, int running) override
    {
        std::lock_guard lock(m_mutex);
        if (m_json || (done == m_done && failed == m_failed)) {
            return;  // a start changes only the running count
        }
        m_done = done;
        m_failed = failed;
        m_out << "total: " << done << " done, " << failed << " failed, " << running << " running"
              << std::endl;
    }

    void onStopping(bool interrupting, int running, StopCause cause) override
    {
        std::lock_guard lock(m_mutex);
        // Standard output keeps the events; the word for the user goes beside.
        std::ostream& out = m_json ? std::cerr : m_out;
        out << "stopping: " << (interrupting ? "interrupting " : "letting ") << running
            << (running == 1 ? " upload" : " uploads");
        if (!interrupting) {
            out << " finish (" << whatInterrupts(cause) << " interrupts them)";
        }
        out << std::endl;
    }

private:
    void coming(const std::string& port, const char* what)
    {
        std::lock_guard lock(m_mutex);
        if (m_json) {
            m_out << jsonText(nlohmann::json{{"event", what}, {"port", port}}) << std::endl;
        } else {
            m_out << port << ": " << what << std::endl;
        }
    }

    std::mutex m_mutex;
    std::ostream& m_out;
    bool m_json;
    std::unique_ptr<IUploadObserver> m_uploads;
    int m_done = 0;
    int m_failed = 0;
};

}  // namespace

const char* whatInterrupts(StopCause cause)
{
    return cause == StopCause::CtrlC ? "Ctrl-C again" : "a second signal";
}

std::unique_ptr<IStationObserver> makeStationLines(std::ostream& out)
{
    return std::make_unique<CStationEvents>(out, false);
}

std::unique_ptr<IStationObserver> makeStationJson(std::ostream& out)
{
    return std::make_unique<CStationEvents>(out, true);
}

}  // namespace cli
