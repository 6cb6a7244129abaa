#pragma once

#include <string>

namespace app {

// A data file of the installed program, in the folder that its own path
// gives (platform::programDataFolder: <prefix>/share/tarnel on Linux, res
// beside tarnel.exe on Windows), whatever the working folder. Empty when the
// file is not there.
std::string installedDataFile(const std::string& name);

}  // namespace app
