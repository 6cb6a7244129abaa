#include <cstdio>
#include <string>

#include "platform/Utf8Path.h"

namespace platform {

// The runtime's fopen takes the ANSI code page: the UTF-16 name and mode.
std::FILE* openFile(const std::string& utf8Path, const char* mode)
{
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(pathFromUtf8(utf8Path).c_str(), wideMode.c_str());
}

}  // namespace platform
