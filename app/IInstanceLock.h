#pragma once

#include <functional>
#include <memory>
#include <string>

namespace app {

// This instance's hold on the program's single-instance lock (a named mutex,
// a lock file): released when it is destroyed.
class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
};

enum class InstanceLockResult {
    Acquired,     // no other instance runs
    AlreadyHeld,  // another instance runs: this is a second one
    Failed,       // the lock could not be made
};

// Takes the lock called `name`: the hold (kept also when another instance
// holds one) or null when it failed, and in `result` which of the three.
using InstanceLocker = std::function<std::unique_ptr<IInstanceLock>(const std::string& name,
                                                                    InstanceLockResult& result)>;

}  // namespace app
