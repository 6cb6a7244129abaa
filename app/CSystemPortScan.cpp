#include "app/CSystemPortScan.h"

#include "platform/DeviceState.h"
#include "transport/CPortScanner.h"
#include "transport/PortNames.h"

namespace app {

using transport::CPortScanner;

std::vector<int> CSystemPortScan::scanPorts()
{
    return CPortScanner().scanPorts();
}

// Names the device only: nothing is opened, as opening may pulse the lines.
std::string CSystemPortScan::describePort(const std::string& name)
{
    std::string why;
    const std::string path = transport::resolvePortName(name, &why);
    if (path.empty()) {
        return why;
    }
    const std::string text = name + ": " + path;
    switch (platform::deviceState(path)) {
        case platform::DeviceState::Missing:
            return text + " (no such device)";
        case platform::DeviceState::NoPermission:
            return text + " (no permission to use it)";
        case platform::DeviceState::Present:
            break;
    }
    const std::string byId = transport::serialByIdName(path);
    return byId.empty() ? text : text + " (" + byId + ")";
}

// The names that map to a device, each on its line; of those that map to
// none only the first, whose reason tells of the rest too.
std::string CSystemPortScan::describeNoPort()
{
    std::string text = "No port among COM" + std::to_string(CPortScanner::kFirstPort) + " to COM" +
                       std::to_string(CPortScanner::kLastPort) + " could be opened.";
    bool unmappedShown = false;
    for (int n = CPortScanner::kFirstPort; n <= CPortScanner::kLastPort; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const bool mapped = !transport::resolvePortName(name).empty();
        if (mapped || !unmappedShown) {
            text += "\n" + describePort(name);
            unmappedShown = unmappedShown || !mapped;
        }
    }
    return text;
}

}  // namespace app
