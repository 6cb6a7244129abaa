#pragma once

#include <stdexcept>
#include <string>

namespace cli {

// A claim on a folder that one process at a time may hold, in any user's
// name: a station's on the folder it watches, so that two stations never
// program (and log) the same instruments.
//
// The folder is known by its real path (links followed; a folder not there
// yet, as /dev/serial/by-id before the first adapter, by the real path of
// the nearest folder above it and the rest of its name). The claim is an
// flock on "tarnel-station-<hash of that path>.lock" in /run/lock, where
// every user, root included, may make one; where this user cannot write
// there, in $XDG_RUNTIME_DIR (then only this user's stations see it), else
// in /tmp. The system lets it go when the holder ends, however it ends; a
// holder that ends by itself removes the file.
//
// Linux alone (posix/FolderLock.cpp): no station runs on Windows.
class CFolderLock {
public:
    // Throws CFolderLockHeld when another process holds the folder, and
    // std::runtime_error when the lock file cannot be made or locked.
    explicit CFolderLock(const std::string& folder);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    const std::string& lockFile() const { return m_lockFile; }

private:
    std::string m_lockFile;
    int m_fd = -1;
};

// Another process holds the folder: what() names the folder and the
// process ("… (process 4711, tarnel-cli)").
class CFolderLockHeld : public std::runtime_error {
public:
    CFolderLockHeld(const std::string& text, int holder)
        : std::runtime_error(text), m_holder(holder)
    {
    }
    // The holder's process id; 0 when the system does not say.
    int holder() const { return m_holder; }

private:
    int m_holder;
};

// The real path of `folder` as the lock knows it (see above).
std::string realFolderPath(const std::string& folder);

}  // namespace cli
