#include "cli/ports/PortNotes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/TextFormat.h"
#include "transport/PortsFile.h"

namespace cli {

using platform::ordinal;

std::string sourceText(const std::string& name, transport::PortSource source)
{
    using transport::PortSource;
    switch (source) {
        case PortSource::Environment:
            return "TARNEL_" + name;
        case PortSource::PortsFile:
            return "the ports file";
        case PortSource::NthDevice:
            return "the " + ordinal(transport::comNumber(name)) + " device";
        default:
            return {};
    }
}

std::string nthDeviceNote(const std::string& name)
{
    const transport::ResolvedPort port = transport::resolvePort(name);
    if (port.source != transport::PortSource::NthDevice) {
        return {};
    }
    const std::string byId = transport::serialByIdName(port.path);
    const std::string file = transport::portsFilePath();
    return name + " is " + port.path + (byId.empty() ? "" : " (" + byId + ")") + ", the " +
           ordinal(transport::comNumber(name)) + " serial device in " + transport::deviceDir() +
           " now: neither TARNEL_" + name + " nor " + (file.empty() ? "the ports file" : file) +
           " names it (tarnel-cli ports --save fixes the names)";
}

std::string deviceOf(const std::string& name)
{
    const std::string path = transport::resolvePortName(name);
    if (path.empty()) {
        return name;
    }
    // A name of Windows' device space (\\.\COM3) is no file to follow
    // (the file system would make a drive's path of it), and its letter
    // case does not count.
    if (path.rfind("\\\\.\\", 0) == 0) {
        std::string device = path;
        std::transform(device.begin(), device.end(), device.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return device;
    }
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : real.string();
}

}  // namespace cli
