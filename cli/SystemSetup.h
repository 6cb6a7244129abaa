#pragma once

#include <memory>

namespace cli {

// What the system must give the program before its commands run, for as
// long as main runs: on Windows a 1 ms timer (the pauses of the upload are
// 1 to 100 ms; the default tick is 15.6 ms) and UTF-8 console output. Nothing
// on POSIX systems. SystemSetupPosix.cpp or win32/SystemSetup.cpp.
class CSystemSetup {
public:
    CSystemSetup();
    ~CSystemSetup();
    CSystemSetup(const CSystemSetup&) = delete;
    CSystemSetup& operator=(const CSystemSetup&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace cli
