#include "cli/display/UploadProgress.h"

#include <algorithm>

#include "firmware/CS2Handler.h"
#include "protocol/Messages.h"
#include "protocol/UploadTime.h"

namespace cli {

using firmware::CS2Handler;

std::string failureText(const UploadFailure& failure)
{
    if (failure.id != 0) {
        return std::string(protocol::messages::messageText(failure.id));
    }
    return failure.message.empty() ? failure.detail : failure.message;
}

std::string failureLine(const UploadFailure& failure, const std::string& port)
{
    const std::string text = failureText(failure);
    std::string detail = failure.detail;
    if (const std::string prefix = port + ": "; detail.rfind(prefix, 0) == 0) {
        detail.erase(0, prefix.size());
    }
    if ((failure.id == 0 && failure.message.empty()) || detail.empty() || detail == text) {
        return text;
    }
    return text + " (" + detail + ")";
}

std::string pagesText(int count)
{
    return std::to_string(count) + " " + pageNoun(count);
}

const char* pageNoun(int count)
{
    return count == 1 ? "page" : "pages";
}

std::uint32_t remainingMs(bool connected, std::uint32_t connectElapsedMs, int done, int total)
{
    double left = std::max(0, total - done) * protocol::upload_time::pageMs(CS2Handler::kPageSize) +
                  protocol::programmer_steps::kFinishMs +
                  protocol::upload_time::lineMs(protocol::programmer_steps::kFinishBytes);
    if (!connected) {
        left += std::max(0.0, protocol::upload_time::connectMs() - connectElapsedMs);
    }
    return static_cast<std::uint32_t>(left + 0.5);
}

}  // namespace cli
