#pragma once

#include <set>
#include <string>
#include <string_view>

// The files of a test: a folder of its own, and whole files written and read
// back in one call.
namespace testsupport {

// Writes a file (binary), replacing it; throws when it cannot.
void writeFile(const std::string& path, std::string_view content);

// The whole content of a file (binary); empty when it cannot be read, as a
// child's output that has not been written yet.
std::string readFile(const std::string& path);

// The names in a folder, hidden ones (a temporary file) included.
std::set<std::string> namesIn(const std::string& folder);

// A fresh directory under the temporary directory, removed with all it
// holds by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

}  // namespace testsupport
