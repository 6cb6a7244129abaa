#pragma once

#include <string>

namespace platform {

// The name the system gives the device of a COM port ("USB Serial Port
// (COM3)"), empty when it has none. Windows keeps such names for the devices
// of its Ports class; a Windows build defines this beside its serial port
// (platform/win32), other systems name their devices otherwise.
std::string portFriendlyName(const std::string& comName);

}  // namespace platform
