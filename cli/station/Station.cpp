#include "cli/station/Station.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "cli/ExitCode.h"

namespace cli {

namespace {

// How often a stop request is looked at while nothing else happens, in ms.
constexpr std::uint32_t kStopCheckMs = 100;

enum class State { Settling, Running, Ended };

struct Device {
    State state = State::Settling;
    std::uint32_t since = 0;  // tick count at the appearance that is settling
    bool present = true;
    bool back = false;  // came back while its last upload ran
    std::thread thread;
};

// One run of a station: the devices it knows, the uploads that ended and
// the counts, kept between the turns of its loop.
class CStationRun {
public:
    CStationRun(IPortWatcher& watcher, IStationObserver& observer, const StationUpload& upload,
                const StationOptions& options, platform::CClock& clock,
                std::atomic<bool>& interrupted, int& done, int& failed)
        : m_watcher(watcher),
          m_observer(observer),
          m_upload(upload),
          m_options(options),
          m_clock(clock),
          m_interrupted(interrupted),
          m_done(done),
          m_failed(failed),
          // The settle option is a whole number of ms from 0 to INT_MAX.
          m_settleMs(static_cast<std::uint32_t>(options.settle.count()))
    {
    }

    int run(const StopRequests& stops)
    {
        for (;;) {
            if (stops.count.load() >= 2) {
                m_interrupted.store(true);
            }
            const bool anyEnded = collectEnded();
            const bool countReached = m_options.count > 0 && m_done >= m_options.count;
            const int stopsNow = stops.count.load();
            const bool stopping = stopsNow >= 1 || countReached;
            if (stopping && m_running == 0) {
                if (anyEnded) {
                    m_observer.onTotals(m_done, m_failed, m_running);
                }
                break;
            }
            if (const int toTell = std::min(stopping ? std::max(stopsNow, 1) : 0, 2);
                toTell > m_stopsTold) {
                m_stopsTold = toTell;
                m_observer.onStopping(toTell >= 2, m_running,
                                      stops.byCtrlC.load() ? StopCause::CtrlC : StopCause::Signal);
            }

            std::uint32_t waitMs = kStopCheckMs;
            const bool started = !stopping && startSettled(waitMs);
            if (started || anyEnded) {
                m_observer.onTotals(m_done, m_failed, m_running);
            }
            // A clock that does not follow real time moves by other threads:
            // look at it again every millisecond.
            if (!m_clock.followsRealTime()) {
                waitMs = 1;
            }
            for (const PortChange& change : m_watcher.wait(std::chrono::milliseconds(waitMs))) {
                apply(change);
            }
        }
        return m_exitCode;
    }

private:
    // Joins the uploads that ended and counts them; whether there were any.
    bool collectEnded()
    {
        std::vector<std::pair<std::string, PortResult>> finished;
        {
            std::lock_guard lock(m_endedMutex);
            finished.swap(m_ended);
        }
        for (auto& [name, result] : finished) {
            Device& device = m_devices.at(name);
            device.thread.join();
            --m_running;
            ++(result.failed() ? m_failed : m_done);
            m_exitCode = std::max(m_exitCode, result.exitCode());
            if (device.back) {
                device.back = false;
                device.state = State::Settling;
            } else if (!device.present) {
                m_devices.erase(name);
            } else {
                device.state = State::Ended;
            }
        }
        return !finished.empty();
    }

    // Starts the upload of each device that has settled, as far as the
    // count allows; `waitMs` shrinks to the next settle's end. Whether any
    // started.
    bool startSettled(std::uint32_t& waitMs)
    {
        const std::uint32_t now = m_clock.tickCount();
        bool started = false;
        for (auto& [name, device] : m_devices) {
            if (device.state != State::Settling) {
                continue;
            }
            if (m_options.count > 0 && m_done + m_running >= m_options.count) {
                break;  // enough under way to reach the count
            }
            // A difference of tick counts, right across their wrap.
            if (const std::uint32_t age = now - device.since; age < m_settleMs) {
                waitMs = std::min(waitMs, m_settleMs - age);
                continue;
            }
            device.state = State::Running;
            ++m_running;
            started = true;
            device.thread = std::thread([this, name = name, path = m_watcher.pathOf(name)] {
                PortResult result = m_upload(name, path, m_interrupted);
                {
                    std::lock_guard lock(m_endedMutex);
                    m_ended.emplace_back(name, std::move(result));
                }
                m_watcher.wake();
            });
        }
        return started;
    }

    // A link came or went.
    void apply(const PortChange& change)
    {
        const auto it = m_devices.find(change.name);
        if (change.present) {
            if (it == m_devices.end()) {
                m_devices[change.name].since = m_clock.tickCount();
            } else if (!it->second.present) {
                it->second.present = true;
                it->second.back = true;
                it->second.since = m_clock.tickCount();
            } else {
                return;
            }
            m_observer.onAttached(change.name);
            return;
        }
        if (it == m_devices.end() || !it->second.present) {
            return;
        }
        m_observer.onDetached(change.name);
        if (it->second.state == State::Running) {
            it->second.present = false;
            it->second.back = false;
        } else {
            m_devices.erase(it);
        }
    }

    IPortWatcher& m_watcher;
    IStationObserver& m_observer;
    const StationUpload& m_upload;
    const StationOptions& m_options;
    platform::CClock& m_clock;
    std::atomic<bool>& m_interrupted;
    int& m_done;
    int& m_failed;
    const std::uint32_t m_settleMs;
    std::map<std::string, Device> m_devices;
    std::mutex m_endedMutex;
    std::vector<std::pair<std::string, PortResult>> m_ended;  // guarded by m_endedMutex
    int m_running = 0;
    int m_exitCode = EXIT_DONE;
    int m_stopsTold = 0;  // the stop requests the observer has heard of
};

}  // namespace

CStation::CStation(IPortWatcher& watcher, IStationObserver& observer, StationUpload upload,
                   StationOptions options, platform::CClock& clock)
    : m_watcher(watcher),
      m_observer(observer),
      m_upload(std::move(upload)),
      m_options(options),
      m_clock(clock)
{
}

int CStation::run(const StopRequests& stops)
{
    return CStationRun(m_watcher, m_observer, m_upload, m_options, m_clock, m_interrupted, m_done,
                       m_failed)
        .run(stops);
}

}  // namespace cli
