#include "platform/ProgramFile.h"

#include <filesystem>
#include <system_error>

#include "platform/Utf8Path.h"

namespace platform {

std::string programFile()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string{} : utf8FromPath(program);
}

std::string programDataFolder()
{
    const std::string program = programFile();
    if (program.empty()) {
        return {};
    }
    return utf8FromPath(pathFromUtf8(program).parent_path().parent_path() / "share" / "tarnel");
}

}  // namespace platform
