#include "cli/PortNotes.h"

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

}  // namespace cli
