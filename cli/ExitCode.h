#pragma once

#include <string>

namespace cli {

// Exit codes of tarnel-cli.
enum ExitCode : int {
    EXIT_DONE = 0,
    EXIT_USAGE = 2,
    EXIT_FILE_ERROR = 3,
    EXIT_PORT_ERROR = 4,
    EXIT_INSTRUMENT_ERROR = 5,
    EXIT_LOG_ERROR = 6,  // an upload's record could not be written to the log
    // Ended by an interrupt (SIGINT, SIGTERM, SIGHUP, Ctrl-C), as a shell
    // reports a program that SIGINT ended (128 + 2).
    EXIT_INTERRUPTED = 130,
};

// A code as the help texts name it.
inline std::string exitText(ExitCode code)
{
    return std::to_string(static_cast<int>(code));
}

}  // namespace cli
