#include "cli/ports/PortRules.h"

#include "transport/PortNames.h"
#include "transport/PortsFile.h"

namespace cli {

std::string portsHelpFooter()
{
    return "COMn is the device in the environment variable TARNEL_COMn when set, else the device\n"
           "the ports file ($XDG_CONFIG_HOME/tarnel/ports, ~/.config/tarnel/ports) names, "
           "otherwise\n"
           "the n-th of /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*. Each device is opened for a "
           "moment\n"
           "to test it. TARNEL_DEV_DIR, when set, is the folder searched in place of /dev.";
}

std::string portsRuleLine()
{
    const std::string dir = transport::deviceDir();
    const std::string file = transport::portsFilePath();
    return "COMn is the device in TARNEL_COMn when set, else the one " +
           (file.empty() ? std::string("the ports file") : file) +
           " names, otherwise the n-th of " + dir + "/ttyUSB*, " + dir + "/ttyACM*, " + dir +
           "/ttyS*.";
}

std::string portsFileUnavailable()
{
    return {};
}

}  // namespace cli
