#include <nlohmann/json.hpp>

#include "cli/JsonText.h"
#include "cli/display/UploadProgress.h"

namespace cli {

namespace {

// {"event": "start" | "connected" | "page" | "done" | "error", "port": ..., ...}
class CJsonEvents final : public IUploadObserver {
public:
    explicit CJsonEvents(std::ostream& out) : m_out(out) {}

    void onStart(const std::string& port, int pages) override
    {
        emit({{"event", "start"}, {"port", port}, {"pages", pages}});
    }
    void onConnected(const std::string& port) override
    {
        emit({{"event", "connected"}, {"port", port}});
    }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        emit({{"event", "page"},
              {"port", port},
              {"page", pageNumber},
              {"done", done},
              {"total", total}});
    }
    void onDone(const std::string& port, int pages) override
    {
        emit({{"event", "done"}, {"port", port}, {"pages", pages}});
    }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        emit({{"event", "error"},
              {"port", port},
              {"id", failure.id},
              {"raisedId", failure.raisedId},
              {"message", failureText(failure)},
              {"detail", failure.detail},
              {"exitCode", failure.exitCode}});
    }

private:
    void emit(const nlohmann::json& event)
    {
        std::lock_guard lock(m_mutex);
        m_out << jsonText(event) << std::endl;
    }

    std::ostream& m_out;
    std::mutex m_mutex;
};

}  // namespace

std::unique_ptr<IUploadObserver> makeJsonEvents(std::ostream& out)
{
    return std::make_unique<CJsonEvents>(out);
}

}  // namespace cli
