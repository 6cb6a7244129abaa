#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace cli {

// A link that came into the watched folder or left it.
struct PortChange {
    std::string name;  // the link's name, without the folder
    bool present = false;
};

// Watches a folder of port links (/dev/serial/by-id, where udev makes one
// for every USB serial adapter plugged in). Names starting with '.' are
// not ports (udev's links while it makes them).
class IPortWatcher {
public:
    virtual ~IPortWatcher() = default;
    // The folder's links now, each as a change (present), then what changes
    // within `timeout`; nothing when the time passed, or wake() was called.
    virtual std::vector<PortChange> wait(std::chrono::milliseconds timeout) = 0;
    // Ends a wait early; from any thread.
    virtual void wake() = 0;
    // The path of a link in the folder.
    virtual std::string pathOf(const std::string& name) const = 0;
};

// The inotify watch of `folder` (posix/PortWatcher.cpp), which one watcher
// at a time may hold, in any process (cli/station/FolderLock.h): throws
// CFolderLockHeld, naming the process, while another watches it, and
// std::runtime_error when the folder cannot be watched.
std::unique_ptr<IPortWatcher> makePortWatcher(const std::string& folder);

// Why this system has no watch of port links, so that no station can run
// on it (win32/PortWatcher.cpp); empty where it has one.
std::string portWatchUnavailable();

}  // namespace cli
