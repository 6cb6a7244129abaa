// The station does not run on Windows (win32/PortWatcher.cpp): its display
// on a console is that of any other output.
#include "cli/station/StationDisplay.h"

namespace cli {

std::unique_ptr<IStationObserver> makeStationBars(std::ostream& out, int)
{
    return makeStationLines(out);
}

}  // namespace cli
