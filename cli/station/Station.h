#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "cli/display/UploadProgress.h"
#include "cli/station/PortWatcher.h"
#include "cli/upload/UploadPort.h"
#include "platform/Clock.h"

namespace cli {

// What stopped a station while uploads ran: Ctrl-C, or another signal
// (SIGTERM, a hang-up). (Once its count is reached none runs.)
enum class StopCause { CtrlC, Signal };

// Follows a station: the uploads' events (from their threads) and the
// comings and goings of the ports (from the station's own).
class IStationObserver : public IUploadObserver {
public:
    virtual void onAttached(const std::string& port) = 0;
    virtual void onDetached(const std::string& port) = 0;
    // After every change of the counts.
    virtual void onTotals(int done, int failed, int running) = 0;
    // Stopped while uploads run: they are let finish, or (`interrupting`)
    // stopped at their next byte.
    virtual void onStopping(bool interrupting, int running, StopCause cause) = 0;
};

// The requests to stop a station as they come (from a signal handler:
// lock-free atomics alone). `byCtrlC` is set before `count` is raised for
// the first one, so whoever sees a request sees what it was.
struct StopRequests {
    std::atomic<int> count{0};
    std::atomic<bool> byCtrlC{false};  // the first request was Ctrl-C
};

struct StationOptions {
    std::chrono::milliseconds settle{500};  // a link's age before its upload starts
    int count = 0;                          // stop after this many done uploads; 0: never
};

// One upload of a port: its name in the watched folder, the path to open,
// and the flag that stops it at its next byte.
using StationUpload = std::function<PortResult(const std::string& name, const std::string& path,
                                               const std::atomic<bool>& interrupted)>;

// Programs every port that appears in the watched folder, once per
// appearance: a link that has been there for the settle time gets an
// upload on a thread of its own; it is not programmed again (done or
// failed) until it has gone and come back. A link that goes before its
// upload starts is never programmed; one that comes back while its last
// upload still runs is programmed again once that one has ended. The
// settle time is measured on `clock` (the system's; a virtual one in tests).
class CStation {
public:
    CStation(IPortWatcher& watcher, IStationObserver& observer, StationUpload upload,
             StationOptions options, platform::CClock& clock);

    // Until stopped: `stops` counts the requests (Ctrl-C). At the first no
    // upload is started any more, and the station ends once the running
    // ones have ended; at the second they are interrupted. With a count,
    // the station also ends once that many uploads are done, and starts no
    // more uploads than would reach it. The exit code: 0 when every upload
    // went through, else the highest of theirs.
    int run(const StopRequests& stops);

    int done() const { return m_done; }
    int failed() const { return m_failed; }

private:
    IPortWatcher& m_watcher;
    IStationObserver& m_observer;
    StationUpload m_upload;
    StationOptions m_options;
    platform::CClock& m_clock;
    std::atomic<bool> m_interrupted{false};
    int m_done = 0;
    int m_failed = 0;
};

}  // namespace cli
