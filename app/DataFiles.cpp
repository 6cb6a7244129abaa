#include "app/DataFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/ProgramFile.h"
#include "platform/Utf8Path.h"

namespace app {

std::string installedDataFile(const std::string& name)
{
    const std::string folder = platform::programDataFolder();
    if (folder.empty()) {
        return {};
    }
    const auto file = platform::pathFromUtf8(folder) / platform::pathFromUtf8(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? platform::utf8FromPath(file)
                                                      : std::string{};
}

}  // namespace app
