#include <cstdio>

#include "cli/display/UploadProgress.h"

namespace cli {

namespace {

// One line for every step, for logs and pipes.
class CProgressLines final : public IUploadObserver {
public:
    explicit CProgressLines(std::ostream& out) : m_out(out) {}

    void onStart(const std::string& port, int pages) override
    {
        say(port + ": connecting, " + pagesText(pages) + " to send");
    }
    void onConnected(const std::string& port) override { say(port + ": connected"); }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        char text[64];
        std::snprintf(text, sizeof text, ": page %d/%d (0x%04X)", done, total, pageNumber);
        say(port + text);
    }
    void onDone(const std::string& port, int pages) override
    {
        say(port + ": " + pagesText(pages) + " sent");
    }
    void onFailure(const std::string& port, const UploadFailure& failure) override
    {
        say(port + ": failed: " + failureText(failure));
    }

private:
    void say(const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_out << text << std::endl;
    }

    std::ostream& m_out;
    std::mutex m_mutex;
};

}  // namespace

std::unique_ptr<IUploadObserver> makeProgressLines(std::ostream& out)
{
    return std::make_unique<CProgressLines>(out);
}

}  // namespace cli
