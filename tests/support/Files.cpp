#include "tests/support/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Utf8Path.h"

namespace testsupport {

void writeFile(const std::string& path, std::string_view content)
{
    std::ofstream out(platform::pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(platform::pathFromUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::pathFromUtf8(folder))) {
        names.insert(platform::utf8FromPath(entry.path().filename()));
    }
    return names;
}

TempDir::TempDir()
{
    std::string pattern =
        platform::utf8FromPath(std::filesystem::temp_directory_path() / "tarnel-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(platform::pathFromUtf8(m_path), ignored);
}

}  // namespace testsupport
