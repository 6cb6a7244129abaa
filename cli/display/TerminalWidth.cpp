#include "cli/display/TerminalWidth.h"

#include <cstdlib>

namespace cli {

std::size_t terminalColumns(int fd)
{
    if (const std::size_t columns = windowColumns(fd); columns > 0) {
        return columns;
    }
    if (const char* columns = std::getenv("COLUMNS")) {
        const long n = std::strtol(columns, nullptr, 10);
        if (n > 0 && n < 10000) {
            return static_cast<std::size_t>(n);
        }
    }
    return 80;
}

}  // namespace cli
