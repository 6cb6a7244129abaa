#pragma once

#include <string>

namespace cli {

// How port names reach devices on this system, as `ports` tells it: the
// footer of its help and the line under its list. posix/PortRules.cpp or
// win32/PortRules.cpp.
std::string portsHelpFooter();
std::string portsRuleLine();

// Why this system's port names read no ports file (so `ports --save` has
// nothing to fix), or empty where they do.
std::string portsFileUnavailable();

}  // namespace cli
