// Port names on Windows: "COMn" is TARNEL_COMn when it is set and not
// empty, otherwise the device \\.\COMn (the prefix reaches every n, COM10
// and above too). A name holding '\' or '/' is a device path and is used as
// it stands. Windows has no device folder to count ports in.
#include <cstdlib>

#include "platform/ISerialPort.h"
#include "transport/PortNames.h"

namespace transport {

std::string deviceDir()
{
    const char* dir = std::getenv("TARNEL_DEV_DIR");
    return dir && *dir ? std::string(dir) : std::string("\\\\.\\");
}

std::vector<std::string> serialDeviceNodes(const std::string&)
{
    return {};
}

std::string resolvePortName(const std::string& name, std::string* error)
{
    auto failWith = [&](const std::string& text) {
        if (error) {
            *error = text;
        }
        return std::string();
    };
    if (name.empty()) {
        return failWith("no port name given");
    }
    if (name.find_first_of("\\/") != std::string::npos) {
        return name;
    }
    const int n = comNumber(name);
    if (n == 0) {
        return failWith("'" + name +
                        "' is neither a port name (COM1, COM2, ...) nor a device path; give any "
                        "other device by its path (\\\\.\\" +
                        name + ")");
    }
    const std::string variable = "TARNEL_COM" + std::to_string(n);
    if (const char* value = std::getenv(variable.c_str()); value && *value) {
        return value;
    }
    return "\\\\.\\" + name;
}

ResolvedPort resolvePort(const std::string& name)
{
    ResolvedPort port;
    port.path = resolvePortName(name, &port.error);
    if (!port.path.empty()) {
        const int n = comNumber(name);
        const char* value = std::getenv(("TARNEL_COM" + std::to_string(n)).c_str());
        port.source = n == 0            ? PortSource::Path
                      : value && *value ? PortSource::Environment
                                        : PortSource::SystemDevice;
    }
    return port;
}

std::string serialByIdName(const std::string&, const std::string&)
{
    return {};
}

std::vector<PortListing> listPorts()
{
    std::vector<PortListing> list;
    for (int n = 1; n <= 10; ++n) {
        PortListing entry;
        entry.name = "COM" + std::to_string(n);
        std::string error;
        entry.path = resolvePortName(entry.name, &error);
        if (entry.path.empty()) {
            entry.reason = error;
        } else {
            const auto probe = platform::makeSystemSerialPort();
            entry.openable = probe->open(entry.path);
            if (!entry.openable) {
                entry.reason = probe->lastError();
            }
            probe->close();
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace transport
