#include "tests/sim/CpuLoad.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace simtest {

bool CpuLoad::available()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/stress-ng").c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

CpuLoad::CpuLoad()
{
    if (sched_getaffinity(0, sizeof m_oldCpus, &m_oldCpus) != 0) {
        throw std::runtime_error("sched_getaffinity failed");
    }
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &m_oldCpus)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    if (sched_setaffinity(0, sizeof two, &two) != 0) {
        throw std::runtime_error("sched_setaffinity failed");
    }

    // Inherits the two cores. The time-out ends it should the test die.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("stress-ng"),
                    const_cast<char*>("--cpu"),
                    const_cast<char*>("2"),
                    const_cast<char*>("--timeout"),
                    const_cast<char*>("120s"),
                    const_cast<char*>("--quiet"),
                    nullptr};
    int error = posix_spawnp(&m_pid, "stress-ng", &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        sched_setaffinity(0, sizeof m_oldCpus, &m_oldCpus);
        throw std::runtime_error("cannot start stress-ng");
    }
    // Let the workers get going before the test starts its clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        sched_setaffinity(0, sizeof m_oldCpus, &m_oldCpus);
        throw std::runtime_error("stress-ng ended at once, status " + std::to_string(status));
    }
}

CpuLoad::~CpuLoad()
{
    ::kill(-m_pid, SIGTERM);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    sched_setaffinity(0, sizeof m_oldCpus, &m_oldCpus);
}

}  // namespace simtest
