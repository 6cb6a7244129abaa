// Windows has no folder of port links that comes and goes with the
// adapters (udev's /dev/serial/by-id): the station, which waits for such
// links, does not run here.
#include "cli/station/PortWatcher.h"

#include <stdexcept>

namespace cli {

std::string portWatchUnavailable()
{
    return "station is not available on Windows: it watches the links udev makes for the "
           "adapters plugged in, which Windows has none of; program each instrument with "
           "upload --port COMn";
}

std::unique_ptr<IPortWatcher> makePortWatcher(const std::string&)
{
    throw std::runtime_error(portWatchUnavailable());
}

}  // namespace cli
