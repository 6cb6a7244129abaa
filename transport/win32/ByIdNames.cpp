// Windows has no by-id folder and no sysfs: nothing is known beyond the
// port's own name.
#include "transport/ByIdNames.h"

namespace transport {

std::string byIdFolder()
{
    return {};
}

std::string sysfsDir()
{
    return {};
}

std::string byIdLinkPath(const std::string&)
{
    return {};
}

DeviceIdentity deviceIdentity(const std::string&)
{
    return {};
}

}  // namespace transport
