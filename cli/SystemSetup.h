#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cli {

// What the system must give the program before its commands run, for as
// long as main runs: on Windows a 1 ms timer (the pauses of the upload are
// 1 to 100 ms; the default tick is 15.6 ms), UTF-8 console output and UTF-8
// arguments. Nothing on POSIX systems. posix/SystemSetup.cpp or win32/SystemSetup.cpp.
class CSystemSetup {
public:
    CSystemSetup();
    ~CSystemSetup();
    CSystemSetup(const CSystemSetup&) = delete;
    CSystemSetup& operator=(const CSystemSetup&) = delete;

    // The command line's words in UTF-8, as every path inside is: argv as it
    // is on POSIX systems; on Windows, where argv is in the ANSI code page,
    // the UTF-16 command line's words.
    std::vector<std::string> arguments(int argc, char** argv) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace cli
