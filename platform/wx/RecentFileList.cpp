#include "platform/wx/RecentFileList.h"

#include <cstdlib>

#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

namespace platform::gui {
namespace {

std::string configFile()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/tarnel/tarnel.conf";
}

}  // namespace

CRecentFileList::CRecentFileList(const std::string& registryKey, const std::string& application,
                                 int size)
    : m_group("/" + registryKey + "/" + application + "/Recent File List"),
      m_configPath(configFile()),
      m_history(std::make_unique<wxFileHistory>(static_cast<size_t>(size)))
{
    if (m_configPath.empty()) {
        return;
    }
    m_config = std::make_unique<wxFileConfig>(
        wxString::FromUTF8(application), wxString::FromUTF8(registryKey),
        wxString::FromUTF8(m_configPath), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    m_history->SetBaseId(0);
    m_config->SetPath(wxString::FromUTF8(m_group));
    // File1 is the newest; adding from the oldest keeps the order.
    for (int i = size; i >= 1; --i) {
        wxString path;
        if (m_config->Read(wxString::Format("File%d", i), &path) && !path.empty()) {
            m_history->AddFileToHistory(path);
        }
    }
}

CRecentFileList::~CRecentFileList() = default;

void CRecentFileList::add(const std::string& path)
{
    wxFileName name(wxString::FromUTF8(path));
    name.MakeAbsolute();
    m_history->AddFileToHistory(name.GetFullPath());
    save();
}

std::vector<std::string> CRecentFileList::files() const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < m_history->GetCount(); ++i) {
        out.push_back(m_history->GetHistoryFile(i).utf8_string());
    }
    return out;
}

void CRecentFileList::save()
{
    if (!m_config) {
        return;
    }
    wxFileName::Mkdir(wxFileName(wxString::FromUTF8(m_configPath)).GetPath(), 0700,
                      wxPATH_MKDIR_FULL);
    m_config->DeleteGroup(wxString::FromUTF8(m_group));
    m_config->SetPath(wxString::FromUTF8(m_group));
    for (size_t i = 0; i < m_history->GetCount(); ++i) {
        m_config->Write(wxString::Format("File%zu", i + 1), m_history->GetHistoryFile(i));
    }
    m_config->Flush();
}

}  // namespace platform::gui
