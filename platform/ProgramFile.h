#pragma once

#include <string>

namespace platform {

// The running program's own file, UTF-8; empty when the system does not
// tell. ProgramFile.cpp on Linux (/proc/self/exe), win32/ProgramFileWin32.cpp
// on Windows.
std::string programFile();

}  // namespace platform
