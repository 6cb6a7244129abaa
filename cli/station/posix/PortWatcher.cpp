#include "cli/station/PortWatcher.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "cli/station/FolderLock.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

bool isPortName(const std::string& name)
{
    return !name.empty() && name[0] != '.';
}

// A link made and gone again between two looks (ln -sf makes its new link
// under a temporary name and renames it over the old one) is no port that
// came and went: its changes are dropped. A link that went and came back
// stays told, for that is an instrument plugged in again.
void dropUnseenLinks(std::vector<PortChange>& changes)
{
    std::map<std::string, std::pair<bool, bool>> firstAndLast;  // present, by name
    for (const PortChange& change : changes) {
        const auto it = firstAndLast.try_emplace(change.name, change.present, change.present).first;
        it->second.second = change.present;
    }
    std::erase_if(changes, [&](const PortChange& change) {
        const auto [first, last] = firstAndLast.at(change.name);
        return first && !last;
    });
}

// udev removes /dev/serial/by-id with the last adapter and makes it again
// with the next: while the folder is missing, the nearest folder above it
// is watched for its return. The folder is claimed (CFolderLock) for as
// long as it is watched.
class CInotifyWatcher final : public IPortWatcher {
public:
    explicit CInotifyWatcher(const std::string& folder) : m_lock(folder), m_folder(folder)
    {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_inotify < 0 || m_wake < 0) {
            const std::string reason = std::strerror(errno);
            closeAll();
            throw std::runtime_error("cannot watch " + folder + ": " + reason);
        }
        rearm(m_pending);
    }
    ~CInotifyWatcher() override { closeAll(); }

    std::vector<PortChange> wait(std::chrono::milliseconds timeout) override
    {
        std::vector<PortChange> changes;
        changes.swap(m_pending);
        if (!changes.empty()) {
            return changes;
        }
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) {
            return changes;  // the time passed, or a signal came
        }
        std::uint64_t wakes = 0;
        while (::read(m_wake, &wakes, sizeof wakes) > 0) {
        }
        bool moved = false;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_inotify, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0 || event->wd == m_aboveWatch ||
                    (event->wd == m_folderWatch && (event->mask & kFolderGone) != 0)) {
                    moved = true;  // the folder came, went, or events were lost: look again
                    continue;
                }
                if (event->wd != m_folderWatch) {
                    continue;  // of a watch given up
                }
                const std::string name = event->len > 0 ? event->name : "";
                if (isPortName(name)) {
                    note(name, (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0, changes);
                }
            }
        }
        if (moved) {
            rearm(changes);
        }
        dropUnseenLinks(changes);
        return changes;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

    std::string pathOf(const std::string& name) const override { return m_folder + "/" + name; }

private:
    static constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

    // A change of what is known; a link both listed and seen made is one.
    void note(const std::string& name, bool present, std::vector<PortChange>& changes)
    {
        const bool changed = present ? m_present.insert(name).second : m_present.erase(name) > 0;
        if (changed) {
            changes.push_back({name, present});
        }
    }

    // Watches the folder when it is there (and tells its links apart from
    // those known), else the nearest folder above it.
    void rearm(std::vector<PortChange>& changes)
    {
        for (int watch : {m_folderWatch, m_aboveWatch}) {
            if (watch >= 0) {
                ::inotify_rm_watch(m_inotify, watch);
            }
        }
        m_folderWatch = m_aboveWatch = -1;
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Watched before it is listed: a link made in between is in
            // both, which the station takes as one appearance.
            m_folderWatch = ::inotify_add_watch(
                m_inotify, m_folder.c_str(),
                IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | kFolderGone | IN_ONLYDIR);
            if (m_folderWatch >= 0) {
                listFolder(changes);
                return;
            }
            forgetAll(changes);
            fs::path above = fs::path(m_folder).parent_path();
            while (m_aboveWatch < 0 && !above.empty()) {
                m_aboveWatch = ::inotify_add_watch(m_inotify, above.c_str(),
                                                   IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
                if (above == above.parent_path()) {
                    break;
                }
                above = above.parent_path();
            }
            std::error_code ec;
            if (!fs::is_directory(m_folder, ec)) {
                return;  // its creation will be seen above
            }
            ::inotify_rm_watch(m_inotify, m_aboveWatch);  // it came meanwhile
            m_aboveWatch = -1;
        }
    }

    void listFolder(std::vector<PortChange>& changes)
    {
        std::set<std::string> listed;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (isPortName(name)) {
                listed.insert(name);
            }
        }
        for (const std::string& name : std::set<std::string>(m_present)) {
            if (!listed.count(name)) {
                note(name, false, changes);
            }
        }
        for (const std::string& name : listed) {
            if (!m_present.count(name)) {
                note(name, true, changes);
            }
        }
    }

    void forgetAll(std::vector<PortChange>& changes)
    {
        for (const std::string& name : std::set<std::string>(m_present)) {
            note(name, false, changes);
        }
    }

    void closeAll()
    {
        if (m_inotify >= 0) {
            ::close(m_inotify);
        }
        if (m_wake >= 0) {
            ::close(m_wake);
        }
    }

    CFolderLock m_lock;
    std::string m_folder;
    int m_inotify = -1;
    int m_wake = -1;
    int m_folderWatch = -1;
    int m_aboveWatch = -1;
    std::set<std::string> m_present;  // the links told as present
    std::vector<PortChange> m_pending;
};

}  // namespace

std::unique_ptr<IPortWatcher> makePortWatcher(const std::string& folder)
{
    return std::make_unique<CInotifyWatcher>(folder);
}

std::string portWatchUnavailable()
{
    return {};
}

}  // namespace cli
