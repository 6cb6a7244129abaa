#pragma once

#include <string>

namespace app {

// A file's name without its folders, as the title bar and the form show it.
inline std::string afterLastSlash(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace app
