#include "cli/PortRules.h"
#include "transport/PortNames.h"

namespace cli {

std::string portsHelpFooter()
{
    return "COMn is the device in the environment variable TARNEL_COMn when set, otherwise the "
           "n-th of\n"
           "/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*. Each device is opened for a moment to test "
           "it.\n"
           "TARNEL_DEV_DIR, when set, is the folder searched in place of /dev.";
}

std::string portsRuleLine()
{
    const std::string dir = transport::deviceDir();
    return "COMn is the device in TARNEL_COMn when set, otherwise the n-th of " + dir +
           "/ttyUSB*, " + dir + "/ttyACM*, " + dir + "/ttyS*.";
}

}  // namespace cli
