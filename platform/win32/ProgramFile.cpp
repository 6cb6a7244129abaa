#include "platform/ProgramFile.h"

#include <filesystem>
#include <string>

#include <windows.h>

#include "platform/Utf8Path.h"

namespace platform {

std::string programFile()
{
    // A buffer too short gets a cut name and its full length back: grow.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return utf8FromPath(std::filesystem::path(name));
        }
        name.resize(name.size() * 2);
    }
}

std::string programDataFolder()
{
    const std::string program = programFile();
    if (program.empty()) {
        return {};
    }
    return utf8FromPath(pathFromUtf8(program).parent_path() / "res");
}

}  // namespace platform
