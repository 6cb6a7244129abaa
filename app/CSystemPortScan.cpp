#include "app/CSystemPortScan.h"

#include "platform/DeviceState.h"
#include "transport/CPortScanner.h"
#include "transport/PortNames.h"

namespace app {

using platform::DeviceState;
using transport::CPortScanner;

namespace {

// "<path>: busy" said of the path just named: "busy".
std::string withoutPath(const std::string& reason, const std::string& path)
{
    const std::string prefix = path + ": ";
    return reason.starts_with(prefix) ? reason.substr(prefix.size()) : reason;
}

}  // namespace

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

// The names that map to a device, each on its line, with why it cannot be
// opened (as `tarnel-cli ports` finds it: the scan has just opened them
// all); of those that map to none only the first, whose reason tells of the
// rest too.
std::string CSystemPortScan::describeNoPort()
{
    std::string text = "No port among COM" + std::to_string(CPortScanner::kFirstPort) + " to COM" +
                       std::to_string(CPortScanner::kLastPort) + " could be opened.";
    bool unmappedShown = false;
    for (const transport::PortListing& port : transport::listPorts()) {
        const bool mapped = !port.path.empty();
        if (!mapped && unmappedShown) {
            continue;
        }
        unmappedShown = unmappedShown || !mapped;
        text += "\n" + describePort(port.name);
        if (mapped && !port.openable && platform::deviceState(port.path) == DeviceState::Present) {
            text += " (cannot be opened: " + withoutPath(port.reason, port.path) + ")";
        }
    }
    return text;
}

}  // namespace app
