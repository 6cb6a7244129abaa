#include "platform/DeviceState.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace platform {

DeviceState deviceState(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return DeviceState::Missing;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        return DeviceState::NoPermission;
    }
    return DeviceState::Present;
}

}  // namespace platform
