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

    void add(const std::string& path);  // first in the list; saved at once
    std::vector<std::string> files() const;
    const std::string& keyPath() const { return m_keyPath; }

private:
    void save() const;
    std::string m_keyPath;
    int m_size;
    std::vector<std::string> m_files;
};

}  // namespace platform::win32
