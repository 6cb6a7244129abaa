#pragma once

#include <string>
#include <vector>

namespace platform::win32 {

// The recent-file list in the registry, where the application framework
// keeps it: the key "Software\<registry key>\<application>\Recent File List"
// of HKEY_CURRENT_USER, values File1..FileN (strings, the newest first).
class CRecentFileList {
public:
    CRecentFileList(const std::string& registryKey, const std::string& application, int size);

    // First in the list, by its full path (one entry for each file, the
    // letter case aside); saved at once.
    void add(const std::string& name);
    std::vector<std::string> files() const;
    const std::string& keyPath() const { return m_keyPath; }

private:
    void save() const;
    std::string m_keyPath;
    int m_size;
    std::vector<std::string> m_files;
};

}  // namespace platform::win32
