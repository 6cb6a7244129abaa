#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "cli/Commands.h"
#include "cli/PortRules.h"
#include "transport/PortNames.h"

namespace cli {

namespace {

// COM1..COM10, one line each: name, device, whether it can be opened (or
// why not) and, for USB adapters, the stable /dev/serial/by-id name (on
// Windows the device's name, where it has one).
int runPorts()
{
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
        std::cout << '\n';
    }
    std::cout << portsRuleLine() << '\n';
    return EXIT_DONE;
}

}  // namespace

void addPortsCommand(CLI::App& app, std::vector<CliCommand>& commands)
{
    CLI::App* sub = app.add_subcommand(
        "ports", "List COM1 to COM10: the device each name maps to and whether it can be opened");
    sub->footer(portsHelpFooter());
    commands.push_back({sub, [] { return runPorts(); }});
}

}  // namespace cli
