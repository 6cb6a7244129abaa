#include "transport/PortNames.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/TextFormat.h"
#include "transport/ByIdNames.h"
#include "transport/PortNamesCommon.h"
#include "transport/PortsFile.h"

namespace transport {

using platform::ordinal;

namespace {

// The families COMn counts, in its order.
constexpr const char* kFamilies[] = {"ttyUSB", "ttyACM", "ttyS"};
// The families a bare device name may come from. Any other bare name (tty2
// is a virtual console) must be given as a path.
constexpr const char* kSerialNameFamilies[] = {"ttyUSB", "ttyACM", "ttyS", "ttyAMA", "rfcomm"};

// The family name and a number ("ttyUSB0", "rfcomm12").
bool isSerialDeviceName(const std::string& name)
{
    for (const std::string family : kSerialNameFamilies) {
        if (name.size() > family.size() && name.size() <= family.size() + 6 &&
            name.compare(0, family.size(), family) == 0 &&
            name.find_first_not_of("0123456789", family.size()) == std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

int lastComNumber()
{
    return kListedComNames;
}

std::string deviceDir()
{
    const char* dir = std::getenv("TARNEL_DEV_DIR");
    return dir && *dir ? std::string(dir) : std::string("/dev");
}

std::vector<std::string> serialDeviceNodes(const std::string& devDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> nodes;
    for (const char* family : kFamilies) {
        const std::string prefix = family;
        std::vector<std::pair<long, std::string>> found;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(devDir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
                continue;
            }
            const std::string digits = name.substr(prefix.size());
            if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            found.emplace_back(std::stol(digits), e.path().string());
        }
        std::sort(found.begin(), found.end());
        for (auto& f : found) {
            nodes.push_back(std::move(f.second));
        }
    }
    return nodes;
}

// The device of a ports file entry: a path as it stands, a serial device
// name in the device folder, any other name a by-id link (which need not be
// there now: the adapter may be unplugged, and COMn must then not become
// another device).
std::string portsFileDevice(const std::string& device)
{
    if (device.find('/') != std::string::npos) {
        return device;
    }
    return isSerialDeviceName(device) ? deviceDir() + "/" + device : byIdFolder() + "/" + device;
}

ResolvedPort resolvePort(const std::string& name)
{
    if (auto port = resolveCommonPort(name, "/")) {
        return *port;
    }
    ResolvedPort port;
    auto failWith = [&](const std::string& text) {
        port.error = text;
        return port;
    };
    auto found = [&](std::string path, PortSource source) {
        port.path = std::move(path);
        port.source = source;
        return port;
    };
    const int n = comNumber(name);
    if (n == 0) {
        if (isSerialDeviceName(name)) {
            namespace fs = std::filesystem;
            std::error_code ec;
            const std::string path = deviceDir() + "/" + name;
            if (!fs::exists(path, ec)) {
                return failWith("'" + name + "': no such device in " + deviceDir());
            }
            return found(path, PortSource::DeviceName);
        }
        if (std::string link = byIdLinkPath(name); !link.empty()) {
            return found(std::move(link), PortSource::ById);
        }
        return failWith("'" + name +
                        "' is neither a port name (COM1, COM2, ...), a serial device name "
                        "(ttyUSB0, ttyACM0, ttyS0, ttyAMA0, rfcomm0) nor a link of " +
                        byIdFolder() + "; give any other device by its path");
    }
    const std::string variable = "TARNEL_COM" + std::to_string(n);
    const PortsFile file = readPortsFile();
    if (!file.ok()) {
        const std::size_t more = file.errors.size() - 1;
        return failWith(
            file.errors.front() +
            (more == 0 ? std::string() : " (and " + std::to_string(more) + " more in that file)"));
    }
    if (const auto entry = file.ports.find(n); entry != file.ports.end()) {
        return found(portsFileDevice(entry->second), PortSource::PortsFile);
    }
    const std::string dir = deviceDir();
    const std::vector<std::string> nodes = serialDeviceNodes(dir);
    if (static_cast<std::size_t>(n) > nodes.size()) {
        const std::string exist = nodes.empty() ? "none exists"
                                  : nodes.size() == 1
                                      ? "only 1 exists"
                                      : "only " + std::to_string(nodes.size()) + " exist";
        const std::string where = file.path.empty() ? "the ports file" : file.path;
        return failWith(name + ": no serial device for it (it is the " + ordinal(n) + " of " + dir +
                        "/ttyUSB*, " + dir + "/ttyACM*, " + dir + "/ttyS*, and " + exist +
                        "); set " + variable + " to a device path, name its device in " + where +
                        ", or give the path");
    }
    return found(nodes[static_cast<std::size_t>(n) - 1], PortSource::NthDevice);
}

std::string serialByIdName(const std::string& path, const std::string& byIdDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(path, ec);
    if (ec) {
        return {};
    }
    for (const fs::directory_entry& e : fs::directory_iterator(byIdDir, ec)) {
        std::error_code linkEc;
        if (fs::canonical(e.path(), linkEc) == target && !linkEc) {
            return e.path().filename().string();
        }
    }
    return {};
}

std::vector<PortListing> listPorts()
{
    return listComPorts([](PortListing& entry) { entry.byId = serialByIdName(entry.path); });
}

}  // namespace transport
