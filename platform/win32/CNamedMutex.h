#pragma once

#include <memory>
#include <string>

#include "platform/win32/WinApi.h"

namespace platform::win32 {

// The single-instance mutex: a named mutex (CreateMutexA, initial owner)
// that the first instance creates and every instance keeps open for its
// life; a starting one that finds it there already knows another runs. The
// system drops it with the last process that holds it, however that ends.
class CNamedMutex {
public:
    enum class Result {
        Acquired,     // no other instance runs
        AlreadyHeld,  // the mutex existed: another instance runs
        Failed,       // it could not be made
    };

    // The handle is kept also for AlreadyHeld; null on Failed.
    static std::unique_ptr<CNamedMutex> create(const std::string& name, Result& result);

    ~CNamedMutex();  // ReleaseMutex, CloseHandle
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

private:
    explicit CNamedMutex(HANDLE handle) : m_handle(handle) {}
    HANDLE m_handle;
};

}  // namespace platform::win32
