#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/PtyPair.h"

namespace testsupport {

// A terminal for a child process (CProcess with slavePath() as its
// terminal): a pseudo-terminal of a set size whose output a thread
// collects, so a test sees what a user would see on a console.
class CTerminal {
public:
    explicit CTerminal(unsigned short columns);
    ~CTerminal() { stop(); }
    CTerminal(const CTerminal&) = delete;
    CTerminal& operator=(const CTerminal&) = delete;

    const std::string& slavePath() const { return m_pty.slavePath(); }
    // Also tells the child's foreground process group (SIGWINCH).
    void setColumns(unsigned short columns);
    bool waitFor(const std::string& text, std::chrono::milliseconds limit);
    std::string output();
    // Takes what is left and ends the collecting (once the child is done).
    void stop();

private:
    void collect();

    CPtyPair m_pty;
    std::mutex m_mutex;
    std::string m_output;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};

}  // namespace testsupport
