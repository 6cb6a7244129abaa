#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "cli/ports/PortNotes.h"
#include "cli/ports/PortRules.h"
#include "transport/ByIdNames.h"
#include "transport/PortNames.h"
#include "transport/PortsFile.h"

namespace cli {

namespace {

// Errors of the ports file on standard error; false when there were any.
bool reportPortsFile(const transport::PortsFile& file)
{
    for (const std::string& error : file.errors) {
        std::cerr << "tarnel-cli ports: " << error << '\n';
    }
    return file.ok();
}

// COM1..COM10, one line each: name, device, whether it can be opened (or
// why not), for USB adapters the stable /dev/serial/by-id name (on
// Windows the device's name, where it has one), and where the device came
// from.
int runPorts()
{
    const bool fileOk =
        !portsFileUnavailable().empty() || reportPortsFile(transport::readPortsFile());
    auto listing = transport::listPorts();
    std::size_t width = 0;
    for (const auto& port : listing) {
        width = std::max(width, port.path.size());
    }
    for (const auto& port : listing) {
        std::string name =
            port.name + std::string(port.name.size() < 5 ? 5 - port.name.size() : 0, ' ');
        if (port.path.empty()) {
            // The reason only says more than the rule below when the
            // variable points somewhere.
            const bool set = std::getenv(("TARNEL_" + port.name).c_str()) != nullptr;
            std::cout << name << "  " << std::string(width, ' ') << "  no device"
                      << (set && !port.reason.empty() ? " (" + port.reason + ")" : "") << '\n';
            continue;
        }
        std::cout << name << "  " << port.path << std::string(width - port.path.size(), ' ') << "  "
                  << (port.openable ? "can be opened" : "cannot be opened: " + port.reason);
        if (!port.byId.empty()) {
            std::cout << "  by-id: " << port.byId;
        }
        if (!port.friendlyName.empty()) {
            std::cout << "  name: " << port.friendlyName;
        }
        if (const std::string from = sourceText(port.name, port.source); !from.empty()) {
            std::cout << "  (" << from << ")";
        }
        std::cout << '\n';
    }
    std::cout << portsRuleLine() << '\n';
    return fileOk ? EXIT_DONE : EXIT_FILE_ERROR;
}

// The ports file with every COM name that maps to a device by counting now
// fixed to it by its by-id link, the one name that stays the adapter's
// wherever it is plugged in. The file's lines stay as written, new ones
// follow them; names of devices that are not there now are left out.
// Not saved, each with a warning: a name TARNEL_COMn gives (for a session),
// a device without a by-id name (a pseudo-terminal, an on-board port: its
// path is no lasting name) and a second name for a device that has one.
int savePorts()
{
    if (const std::string why = portsFileUnavailable(); !why.empty()) {
        std::cerr << "tarnel-cli ports: --save is not available: " << why << '\n';
        return EXIT_USAGE;
    }
    const transport::PortsFile file = transport::readPortsFile();
    if (!reportPortsFile(file)) {
        std::cerr << "tarnel-cli ports: nothing saved: mend the ports file first\n";
        return EXIT_FILE_ERROR;
    }
    const std::string path = file.path;
    auto warn = [](const std::string& text) {
        std::cerr << "tarnel-cli ports: warning: " << text << '\n';
    };
    std::map<std::string, std::string> nameOf;  // device -> the COM name that has it
    for (const auto& entry : file.ports) {
        const std::string name = "COM" + std::to_string(entry.first);
        const std::string device = deviceOf(name);
        if (const auto [first, added] = nameOf.emplace(device, name); !added) {
            warn(first->second + " and " + name + " of " + path + " are both " + device +
                 ": one adapter, two names");
        }
    }
    std::map<int, std::string> added;
    std::map<int, std::string> notes;
    for (int n = 1; n <= transport::kListedComNames; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const transport::ResolvedPort port = transport::resolvePort(name);
        std::error_code ec;
        if (port.source == transport::PortSource::PortsFile || port.path.empty() ||
            !std::filesystem::exists(port.path, ec)) {
            continue;
        }
        if (port.source == transport::PortSource::Environment) {
            warn(name + " is not saved: TARNEL_" + name + " makes it " + port.path +
                 " for as long as it is set");
            continue;
        }
        const std::string byId = transport::serialByIdName(port.path);
        if (byId.empty()) {
            warn(name + " is not saved: " + port.path +
                 " has no by-id name, and its path may be another device tomorrow");
            continue;
        }
        const std::string device = deviceOf(name);
        if (const auto [first, fresh] = nameOf.emplace(device, name); !fresh) {
            warn(name + " is not saved: its device " + port.path + " is " + first->second +
                 " already");
            continue;
        }
        added[n] = transport::byIdFolder() + "/" + byId;
        notes[n] = "was " + sourceText(name, port.source) + ", " + port.path;
    }
    if (added.empty()) {
        std::cout << "Nothing new to save";
        if (!path.empty()) {
            std::cout << " in " << path;
        }
        std::cout << ".\n";
        return EXIT_DONE;
    }
    std::string error;
    if (!transport::writePortsFile(file, added, &error)) {
        std::cerr << "tarnel-cli ports: " << error << '\n';
        return EXIT_FILE_ERROR;
    }
    std::map<int, std::string> ports = file.ports;
    ports.insert(added.begin(), added.end());
    std::cout << "Wrote " << path << ":\n";
    for (const auto& [n, device] : ports) {
        std::cout << "COM" << n << " = " << device;
        if (const auto note = notes.find(n); note != notes.end()) {
            std::cout << "  (" << note->second << ")";
        } else {
            std::cout << "  (kept)";
        }
        std::cout << '\n';
    }
    return EXIT_DONE;
}

}  // namespace

void addPortsCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    CLI::App* sub = app.add_subcommand(
        "ports", "List COM1 to COM10: the device each name maps to and whether it can be opened");
    auto save = std::make_shared<bool>(false);
    sub->add_flag("--save", *save,
                  "fix the COM names to the devices they map to now, in the ports file");
    sub->footer(portsHelpFooter());
    commands.push_back({sub, [save] { return *save ? savePorts() : runPorts(); }});
}

}  // namespace cli
