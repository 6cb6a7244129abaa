#pragma once

#include <sched.h>
#include <sys/types.h>

// A busy two-core machine for a test, whatever machine it runs on:
// stress-ng's CPU workers and the calling thread (with every thread it
// starts from now on) share the same two cores, for as long as the object
// lives.
namespace simtest {

class CpuLoad {
public:
    // stress-ng is on the PATH.
    static bool available();

    CpuLoad();  // throws std::runtime_error
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    cpu_set_t m_oldCpus{};
    pid_t m_pid = -1;  // leads a process group of its own with its workers
};

}  // namespace simtest
