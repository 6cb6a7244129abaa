#include "platform/Utf8Path.h"

namespace platform {

// POSIX names files by their bytes: UTF-8 as it is.
std::FILE* openFile(const std::string& utf8Path, const char* mode)
{
    return std::fopen(utf8Path.c_str(), mode);
}

}  // namespace platform
