#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A child process of an end-to-end test: stdout and stderr captured (in
// files, so a chatty child never blocks on a full pipe), its exit awaited
// with a limit.
//
// The child never reaches a real serial device by a port name: it inherits
// no TARNEL_COMn, and TARNEL_DEV_DIR is an empty folder of its own; `env`
// may set either.
namespace clitest {

class Process {
public:
    // With `terminal` (a pseudo-terminal's slave) as standard output and
    // controlling terminal in place of the captured file.
    Process(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& env = {}, const std::string& terminal = {});
    ~Process();  // kills a child that still runs; removes the captured output
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The first line the child wrote to stdout, waiting up to the limit.
    std::optional<std::string> firstLine(std::chrono::milliseconds limit);
    // Exit status (128 + signal for a killed child); nullopt when the child
    // still ran at the limit.
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();
    void terminate();  // SIGTERM
    void signal(int number);

    std::string out() const;
    std::string err() const;
    std::chrono::steady_clock::time_point endedAt() const { return m_endedAt; }

private:
    int m_pid = -1;
    std::optional<int> m_status;
    std::chrono::steady_clock::time_point m_endedAt;
    std::string m_dir;
    std::string m_outPath;
    std::string m_errPath;
    std::string m_devDir;
};

std::string readFile(const std::string& path);
// A fresh directory for one test's files; the caller removes it.
std::string tempDir();

}  // namespace clitest
