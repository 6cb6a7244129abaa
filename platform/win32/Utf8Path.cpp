#include "platform/Utf8Path.h"

#include "platform/win32/ErrorText.h"

namespace platform {

// Through the UTF-16 name, which keeps a lone surrogate of a Windows name
// (the runtime's own conversion refuses one).
std::filesystem::path pathFromUtf8(const std::string& utf8)
{
    return std::filesystem::path(win32::widen(utf8));
}

std::string utf8FromPath(const std::filesystem::path& path)
{
    return win32::narrow(path.wstring());
}

}  // namespace platform
