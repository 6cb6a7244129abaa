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

}  // namespace platform
