#pragma once

#include <memory>
#include <string>

namespace platform::gui {

// The single-instance lock: a flock on a file named after the program in
// the user's runtime directory ($XDG_RUNTIME_DIR, else a private directory
// of the user's own under the temporary directory). Every running instance
// holds a shared lock on it, so a starting one that cannot have an exclusive
// lock knows that another runs, whichever of them started first. The
// operating system drops a lock when its process ends, however it ends.
class CInstanceLock {
public:
    enum class Result {
        Acquired,     // no other instance runs
        AlreadyHeld,  // another instance runs: this is a second one
        Failed,       // no lock file could be made
    };

    // Looks for other instances of `name`, then holds this one's shared
    // lock. Returns the lock's handle (also for AlreadyHeld, as the caller
    // keeps it either way) or null on Failed.
    static std::unique_ptr<CInstanceLock> create(const std::string& name, Result& result);

    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    const std::string& path() const { return m_path; }
    // No other instance ran when this one started.
    bool owned() const { return m_owned; }
    // This instance holds its shared lock, so later ones see it.
    bool held() const { return m_held; }

    // Where the lock file of `name` lives, or empty when no safe directory
    // can be had (creating the private directory if needed).
    static std::string lockPath(const std::string& name);

private:
    CInstanceLock(int fd, std::string path, bool owned, bool held);
    int m_fd;
    std::string m_path;
    bool m_owned;
    bool m_held;
};

}  // namespace platform::gui
