#pragma once

namespace cli {

// Exit codes of tarnel-cli.
enum ExitCode : int {
    EXIT_DONE = 0,
    EXIT_USAGE = 2,
    EXIT_FILE_ERROR = 3,
    EXIT_PORT_ERROR = 4,
    EXIT_INSTRUMENT_ERROR = 5,
    EXIT_LOG_ERROR = 6,  // an upload's record could not be written to the log
};

}  // namespace cli
