#include "app/DataFiles.h"

#include <filesystem>
#include <system_error>

namespace app {

std::string installedDataFile(const std::string& name)
{
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    const auto file = program.parent_path().parent_path() / "share" / "tarnel" / name;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string{};
}

}  // namespace app
