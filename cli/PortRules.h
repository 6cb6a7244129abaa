#pragma once

#include <string>

namespace cli {

// How port names reach devices on this system, as `ports` tells it: the
// footer of its help and the line under its list. PortRulesPosix.cpp or
// win32/PortRules.cpp.
std::string portsHelpFooter();
std::string portsRuleLine();

}  // namespace cli
