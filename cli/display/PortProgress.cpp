#include "cli/display/PortProgress.h"

#include <algorithm>

#include "cli/display/UploadProgress.h"

namespace cli {

BarFields barFieldsOf(const std::string& label, const PortProgress& progress,
                      PortProgress::Clock::time_point now, bool running)
{
    BarFields f;
    f.label = label;
    f.done = progress.done;
    f.total = progress.total;
    f.finished = progress.finished;
    f.status = progress.status;
    f.elapsedMs = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - progress.startedAt).count());
    if (running) {
        // The pacing is fixed: what is left at the last event, counted down since.
        std::int64_t left =
            remainingMs(progress.connected, f.elapsedMs, progress.done, progress.total);
        if (progress.connected) {
            left -= std::chrono::duration_cast<std::chrono::milliseconds>(now - progress.eventAt)
                        .count();
        }
        f.leftMs = static_cast<std::uint32_t>(std::max<std::int64_t>(left, 0));
    }
    return f;
}

}  // namespace cli
