// Port names on Windows: "COMn" is TARNEL_COMn when it is set and not
// empty, otherwise the device \\.\COMn (the prefix reaches every n, COM10
// and above too). A name holding '\' or '/' is a device path and is used as
// it stands, unless it is a COM name that cannot be (\\.\COM0). Windows
// has no device folder to count ports in; the listing shows the name
// Windows gives each device, where it has one.
#include <cstdlib>
#include <limits>

#include "platform/PortFriendlyName.h"
#include "transport/PortNamesCommon.h"

namespace transport {

int lastComNumber()
{
    return std::numeric_limits<int>::max();
}

std::string deviceDir()
{
    const char* dir = std::getenv("TARNEL_DEV_DIR");
    return dir && *dir ? std::string(dir) : std::string("\\\\.\\");
}

std::vector<std::string> serialDeviceNodes(const std::string&)
{
    return {};
}

ResolvedPort resolvePort(const std::string& name)
{
    if (auto port = resolveCommonPort(name, "\\/")) {
        return *port;
    }
    ResolvedPort port;
    if (comNumber(name) == 0) {
        port.error = "'" + name +
                     "' is neither a port name (COM1, COM2, ...) nor a device path; give any "
                     "other device by its path (\\\\.\\" +
                     name + ")";
        return port;
    }
    port.path = "\\\\.\\" + name;
    port.source = PortSource::SystemDevice;
    return port;
}

std::string serialByIdName(const std::string&, const std::string&)
{
    return {};
}

// The name Windows gives the device of the port's COM name (a port that
// TARNEL_COMn sends elsewhere has none of its own).
std::vector<PortListing> listPorts()
{
    return listComPorts([](PortListing& entry) {
        if (entry.path == "\\\\.\\" + entry.name) {
            entry.friendlyName = platform::portFriendlyName(entry.name);
        }
    });
}

}  // namespace transport
