#pragma once

#include <memory>
#include <string>
#include <vector>

class wxFileConfig;
class wxFileHistory;

namespace platform::gui {

// The recent-file list, kept in the toolkit's configuration store:
// $XDG_CONFIG_HOME/tarnel/tarnel.conf (~/.config when unset), under the group
// "<registry key>/<application>/Recent File List", entries File1..FileN.
class CRecentFileList {
public:
    CRecentFileList(const std::string& registryKey, const std::string& application, int size);
    ~CRecentFileList();

    void add(const std::string& path);  // first in the list; saved at once
    std::vector<std::string> files() const;
    std::string configPath() const { return m_configPath; }

private:
    void save();
    std::string m_group;
    std::string m_configPath;
    std::unique_ptr<wxFileConfig> m_config;
    std::unique_ptr<wxFileHistory> m_history;
};

}  // namespace platform::gui
