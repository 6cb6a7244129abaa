#pragma once

#include <memory>
#include <string>

namespace platform::gui {

// The single-instance lock: an exclusive flock on a file named after the
// program in the user's runtime directory ($XDG_RUNTIME_DIR, else a private
// directory of the user's own under the temporary directory). The operating
// system drops the lock when the process ends, however it ends.
class CInstanceLock {
public:
    enum class Result {
        Acquired,     // this process holds the lock
        AlreadyHeld,  // another process holds it: a second instance
        Failed,       // no lock file could be made
    };

    // Tries to take the lock named `name`. Returns the lock's handle (also
    // for AlreadyHeld, as the caller keeps it either way) or null on Failed.
    static std::unique_ptr<CInstanceLock> create(const std::string& name, Result& result);

    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    const std::string& path() const { return m_path; }
    bool owned() const { return m_owned; }

    // Where the lock file of `name` lives, or empty when no safe directory
    // can be had (creating the private directory if needed).
    static std::string lockPath(const std::string& name);

private:
    CInstanceLock(int fd, std::string path, bool owned);
    int m_fd;
    std::string m_path;
    bool m_owned;
};

}  // namespace platform::gui
