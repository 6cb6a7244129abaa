#pragma once

#include <string>

namespace platform {

enum class DeviceState {
    Missing,       // nothing by that name
    NoPermission,  // there, but this user may not open it
    Present,       // there (whether it opens is seen only by opening it)
};

// What a device path names, found without opening it (an open may pulse the
// modem lines). posix/DeviceState.cpp on POSIX, win32/DeviceState.cpp on
// Windows.
DeviceState deviceState(const std::string& path);

}  // namespace platform
