#include "transport/PortNamesCommon.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/ISerialPort.h"

namespace transport {

int comNumber(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0 || name.size() > 12) {
        return 0;
    }
    const std::string digits = name.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') {
        return 0;
    }
    return std::stoi(digits);
}

std::string comNamesText()
{
    // A bound beyond a few digits is none a user meets.
    return lastComNumber() < 1000 ? "COM1 to COM" + std::to_string(lastComNumber())
                                  : "COM1, COM2, ...: COM and a number without leading zeros";
}

namespace {

// The name with "COM" in upper case where it starts with those letters.
std::string withUpperCom(std::string name)
{
    for (std::size_t i = 0; i < name.size() && i < 3; ++i) {
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
    return name;
}

}  // namespace

int comNameNumber(const std::string& name)
{
    const int n = comNumber(withUpperCom(name));
    return n <= lastComNumber() ? n : 0;
}

std::string portNameError(const std::string& name)
{
    if (name.empty()) {
        return "no port name given";
    }
    const std::string bare = name.rfind("\\\\.\\", 0) == 0 ? name.substr(4) : name;
    if (bare.find_first_of("/\\") != std::string::npos ||
        withUpperCom(bare).compare(0, 3, "COM") != 0 || comNameNumber(bare) != 0) {
        return {};
    }
    return "'" + name + "' is no port name (" + comNamesText() + ")";
}

std::optional<ResolvedPort> resolveCommonPort(const std::string& name, const char* pathSeparators)
{
    ResolvedPort port;
    if (std::string error = portNameError(name); !error.empty()) {
        port.error = std::move(error);
        return port;
    }
    if (name.find_first_of(pathSeparators) != std::string::npos) {
        port.path = name;
        port.source = PortSource::Path;
        return port;
    }
    if (const int n = comNumber(name); n != 0) {
        const std::string variable = "TARNEL_COM" + std::to_string(n);
        if (const char* value = std::getenv(variable.c_str()); value && *value) {
            port.path = value;
            port.source = PortSource::Environment;
            return port;
        }
    }
    return std::nullopt;
}

std::string resolvePortName(const std::string& name, std::string* error)
{
    ResolvedPort port = resolvePort(name);
    if (port.path.empty() && error) {
        *error = port.error;
    }
    return std::move(port.path);
}

std::vector<PortListing> listComPorts(const std::function<void(PortListing&)>& describe)
{
    std::vector<PortListing> list;
    for (int n = 1; n <= kListedComNames; ++n) {
        PortListing entry;
        entry.name = "COM" + std::to_string(n);
        const ResolvedPort port = resolvePort(entry.name);
        entry.path = port.path;
        entry.source = port.source;
        if (entry.path.empty()) {
            entry.reason = port.error;
        } else {
            const auto probe = platform::makeSystemSerialPort();
            entry.openable = probe->open(entry.path);
            if (!entry.openable) {
                entry.reason = probe->lastError();
            }
            probe->close();
            describe(entry);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace transport
