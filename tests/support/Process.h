#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Files.h"

// A built program run as a user would, from a test.
//
// The child never reaches a real serial device by a port name: it inherits
// no TARNEL_COMn, TARNEL_DEV_DIR is an empty folder of its own and
// XDG_CONFIG_HOME a folder that is not there (so no ports file); `env` may
// set any of them.
namespace testsupport {

// A child process: stdout and stderr captured (in files, so a chatty child
// never blocks on a full pipe), its exit awaited with a limit.
class CProcess {
public:
    // With `terminal` (a pseudo-terminal's slave) as standard output and
    // controlling terminal in place of the captured file.
    CProcess(const std::vector<std::string>& argv,
             const std::map<std::string, std::string>& env = {}, const std::string& terminal = {});
    ~CProcess();  // kills a child that still runs; removes the captured output
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // The first line the child wrote to stdout, waiting up to the limit.
    std::optional<std::string> firstLine(std::chrono::milliseconds limit);
    // Exit status (128 + signal for a killed child); nullopt when the child
    // still ran at the limit.
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();
    void terminate();  // SIGTERM
    void signal(int number);
    int pid() const { return m_pid; }
    // The signal that ended the child, 0 when it exited (or still runs).
    int endedBySignal() const { return m_signal; }

    std::string out() const;
    std::string err() const;
    std::chrono::steady_clock::time_point endedAt() const { return m_endedAt; }

private:
    TempDir m_dir;  // the captured output and the device folder
    int m_pid = -1;
    std::optional<int> m_status;
    int m_signal = 0;
    std::chrono::steady_clock::time_point m_endedAt;
};

// How a program run that was waited for ended.
struct ProgramRun {
    int exitCode = -1;  // 128 + signal for a killed child; -1: killed at the limit
    int signal = 0;     // the signal that ended it, 0 when it exited
    bool hung = false;  // still running at the limit
    std::string out;
    std::string err;
    std::chrono::steady_clock::time_point endedAt;
    std::chrono::milliseconds wall{0};  // from the start to its end
};

// Runs `argv` to its end (killed at the limit) and gives what it wrote.
ProgramRun runProgram(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

// A task of this program run as the unprivileged user nobody, in a forked
// child: what a user without rights to a file or a device is told. A
// privileged test cannot give up root for a while and take it back.
struct NobodyRun {
    bool gaveUpRoot = false;  // false: the child could not become nobody
    int exitStatus = -1;      // 0 once the task returned; -1 for a killed child
    std::string text;         // what the task returned
};
NobodyRun runAsNobody(const std::function<std::string()>& task);

// The first of `paths` that nobody cannot reach, "" when it reaches them all.
// A clone under /root or in a private mktemp -d folder holds the built
// programs and the examples behind a folder nobody may not enter; a test
// copies what it runs as nobody into its own temporary folder and skips,
// naming the path, when even that lies behind a private folder.
std::string unreachableAsNobody(const std::vector<std::string>& paths);

}  // namespace testsupport
