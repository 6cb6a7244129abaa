#include "cli/station/Station.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace cli {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// How often a stop request is looked at while nothing else happens.
constexpr auto kStopCheck = 100ms;

enum class State { Settling, Running, Ended };

struct Device {
    State state = State::Settling;
    Clock::time_point since;  // of the appearance that is settling
    bool present = true;
    bool back = false;  // came back while its last upload ran
    std::thread thread;
};

}  // namespace

CStation::CStation(IPortWatcher& watcher, IStationObserver& observer, StationUpload upload,
                   StationOptions options)
    : m_watcher(watcher), m_observer(observer), m_upload(std::move(upload)), m_options(options)
{
}

int CStation::run(const StopRequests& stops)
{
    std::map<std::string, Device> devices;
    std::mutex endedMutex;
    std::vector<std::pair<std::string, PortResult>> ended;  // guarded by endedMutex
    int running = 0;
    int exitCode = 0;
    int stopsTold = 0;  // the stop requests the observer has heard of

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

        const auto now = Clock::now();
        auto wakeAt = now + kStopCheck;
        bool started = false;
        for (auto& [name, device] : devices) {
            if (stopping || device.state != State::Settling) {
                continue;
            }
            if (m_options.count > 0 && m_done + running >= m_options.count) {
                break;  // enough under way to reach the count
            }
            if (now - device.since < m_options.settle) {
                wakeAt = std::min(wakeAt, device.since + m_options.settle);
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

        const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
        for (const PortChange& change : m_watcher.wait(std::max(timeout, 1ms))) {
            const auto it = devices.find(change.name);
            if (change.present) {
                if (it == devices.end()) {
                    devices[change.name].since = Clock::now();
                } else if (!it->second.present) {
                    it->second.present = true;
                    it->second.back = true;
                    it->second.since = Clock::now();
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
