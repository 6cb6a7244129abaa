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
    std::map<std::string, Device> devices;
    std::mutex endedMutex;
    std::vector<std::pair<std::string, PortResult>> ended;  // guarded by endedMutex
    int running = 0;
    int exitCode = EXIT_DONE;
    int stopsTold = 0;  // the stop requests the observer has heard of
    // The settle option is a whole number of ms from 0 to INT_MAX.
    const auto settleMs = static_cast<std::uint32_t>(m_options.settle.count());

    for (;;) {
        if (stops.count.load() >= 2) {
            m_interrupted.store(true);
        }

        std::vector<std::pair<std::string, PortResult>> finished;
        {
            std::lock_guard lock(endedMutex);
            finished.swap(ended);
        }
        for (auto& [name, result] : finished) {
            Device& device = devices.at(name);
            device.thread.join();
            --running;
            ++(result.failed() ? m_failed : m_done);
            exitCode = std::max(exitCode, result.exitCode());
            if (device.back) {
                device.back = false;
                device.state = State::Settling;
            } else if (!device.present) {
                devices.erase(name);
            } else {
                device.state = State::Ended;
            }
        }

        const bool countReached = m_options.count > 0 && m_done >= m_options.count;
        const int stopsNow = stops.count.load();
        const bool stopping = stopsNow >= 1 || countReached;
        if (stopping && running == 0) {
            if (!finished.empty()) {
                m_observer.onTotals(m_done, m_failed, running);
            }
            break;
        }
        if (const int toTell = std::min(stopping ? std::max(stopsNow, 1) : 0, 2);
            toTell > stopsTold) {
            stopsTold = toTell;
            m_observer.onStopping(toTell >= 2, running,
                                  stops.byCtrlC.load() ? StopCause::CtrlC : StopCause::Signal);
        }

        const std::uint32_t now = m_clock.tickCount();
        std::uint32_t waitMs = kStopCheckMs;
        bool started = false;
        for (auto& [name, device] : devices) {
            if (stopping || device.state != State::Settling) {
                continue;
            }
            if (m_options.count > 0 && m_done + running >= m_options.count) {
                break;  // enough under way to reach the count
            }
            // A difference of tick counts, right across their wrap.
            if (const std::uint32_t age = now - device.since; age < settleMs) {
                waitMs = std::min(waitMs, settleMs - age);
                continue;
            }
            device.state = State::Running;
            ++running;
            started = true;
            device.thread = std::thread(
                [this, &endedMutex, &ended, name = name, path = m_watcher.pathOf(name)] {
                    PortResult result = m_upload(name, path, m_interrupted);
                    {
                        std::lock_guard lock(endedMutex);
                        ended.emplace_back(name, std::move(result));
                    }
                    m_watcher.wake();
                });
        }
        if (started || !finished.empty()) {
            m_observer.onTotals(m_done, m_failed, running);
        }

        // A clock that does not follow real time moves by other threads:
        // look at it again every millisecond.
        if (!m_clock.followsRealTime()) {
            waitMs = 1;
        }
        for (const PortChange& change : m_watcher.wait(std::chrono::milliseconds(waitMs))) {
            const auto it = devices.find(change.name);
            if (change.present) {
                if (it == devices.end()) {
                    devices[change.name].since = m_clock.tickCount();
                } else if (!it->second.present) {
                    it->second.present = true;
                    it->second.back = true;
                    it->second.since = m_clock.tickCount();
                } else {
                    continue;
                }
                m_observer.onAttached(change.name);
                continue;
            }
            if (it == devices.end() || !it->second.present) {
                continue;
            }
            m_observer.onDetached(change.name);
            if (it->second.state == State::Running) {
                it->second.present = false;
                it->second.back = false;
            } else {
                devices.erase(it);
            }
        }
    }
    return exitCode;
}

}  // namespace cli
