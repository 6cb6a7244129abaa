#include "cli/ports/PortRules.h"

namespace cli {

std::string portsHelpFooter()
{
    return "COMn is the device in the environment variable TARNEL_COMn when set, otherwise "
           "\\\\.\\COMn.\n"
           "Each device is opened for a moment to test it; the name Windows gives the device is\n"
           "shown where it has one.";
}

std::string portsRuleLine()
{
    return "COMn is the device in TARNEL_COMn when set, otherwise \\\\.\\COMn.";
}

// Windows' own COMn is the port of that name whatever is plugged in: there
// is no n-th device to fix.
std::string portsFileUnavailable()
{
    return "Windows reads no ports file: COMn is the device in TARNEL_COMn when set, otherwise "
           "\\\\.\\COMn";
}

}  // namespace cli
