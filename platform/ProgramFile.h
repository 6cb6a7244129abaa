#pragma once

#include <string>

namespace platform {

// The running program's own file, UTF-8; empty when the system does not
// tell. posix/ProgramFile.cpp on Linux (/proc/self/exe), win32/ProgramFile.cpp
// on Windows.
std::string programFile();

// The folder of the installed program's data files, found from its own
// path: <prefix>/share/tarnel for <prefix>/bin/tarnel on Linux, the folder
// res beside the program on Windows (as its installer lays them out).
// Empty when the program's path is not known.
std::string programDataFolder();

}  // namespace platform
