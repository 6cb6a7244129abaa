#include "platform/DeviceState.h"

#include <string>

#include <windows.h>

#include "platform/Utf8Path.h"

namespace platform {

// A device of the Win32 device namespace (\\.\COM3) is no file: it is there
// when the system has a DOS device by that name. Other paths are files.
// Whether the user may open a port is seen only by opening it.
DeviceState deviceState(const std::string& path)
{
    const bool deviceName = path.size() > 4 && (path[0] == '\\' || path[0] == '/') &&
                            (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
                            (path[3] == '\\' || path[3] == '/');
    const std::wstring name = pathFromUtf8(deviceName ? path.substr(4) : path).wstring();
    if (deviceName) {
        wchar_t target[MAX_PATH];
        return ::QueryDosDeviceW(name.c_str(), target, MAX_PATH) != 0 ? DeviceState::Present
                                                                      : DeviceState::Missing;
    }
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES ? DeviceState::Present
                                                                         : DeviceState::Missing;
}

}  // namespace platform
