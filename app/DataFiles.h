#pragma once

#include <string>

namespace app {

// The installed program's data: <prefix>/share/tarnel, found from the
// program's own path (<prefix>/bin/tarnel). Empty when the file is not there.
std::string installedDataFile(const std::string& name);

}  // namespace app
