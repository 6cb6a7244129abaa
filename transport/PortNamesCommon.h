#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transport/PortNames.h"

// The parts of port naming that are the same on every system; the system's
// own rules (posix/PortNames.cpp, win32/PortNames.cpp) come after them.
namespace transport {

// An empty name is refused (no path, the reason in `error`), a name holding
// one of `pathSeparators` is a path as it stands, and COMn is TARNEL_COMn
// when that is set and not empty. Nothing when the system's rules must
// decide.
std::optional<ResolvedPort> resolveCommonPort(const std::string& name, const char* pathSeparators);

// COM1 to COM10 as resolvePort maps them now; each device found is opened
// for a moment with the system's port, then `describe` adds what the system
// knows of it.
std::vector<PortListing> listComPorts(const std::function<void(PortListing&)>& describe);

}  // namespace transport
