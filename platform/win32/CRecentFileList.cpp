#include "platform/win32/CRecentFileList.h"

#include <algorithm>

#include "platform/win32/ErrorText.h"
#include "platform/win32/WinApi.h"

namespace platform::win32 {
namespace {

std::wstring valueName(int index)
{
    return L"File" + std::to_wstring(index + 1);
}

// Paths compare as the file system does: without regard to case.
bool samePath(const std::string& a, const std::string& b)
{
    return CompareStringOrdinal(widen(a).c_str(), -1, widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The full path of a file name (a relative one taken on the current
// folder, each "/" a backslash), so that an entry names the file from every
// folder and one file takes one entry however it was typed; the name as it
// was when the system cannot make it whole.
std::string fullPath(const std::string& path)
{
    const std::wstring wide = widen(path);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    full.resize(length);
    return narrow(full);
}

}  // namespace

CRecentFileList::CRecentFileList(const std::string& registryKey, const std::string& application,
                                 int size)
    : m_keyPath("Software\\" + registryKey + "\\" + application + "\\Recent File List"),
      m_size(size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, widen(m_keyPath).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    for (int i = 0; i < m_size; ++i) {
        wchar_t value[MAX_PATH * 4];
        DWORD bytes = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key, valueName(i).c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
            type == REG_SZ) {
            value[bytes / sizeof(wchar_t)] = L'\0';
            if (value[0] != L'\0') {
                m_files.push_back(narrow(value));
            }
        }
    }
    RegCloseKey(key);
}

void CRecentFileList::add(const std::string& name)
{
    const std::string path = fullPath(name);
    std::erase_if(m_files, [&](const std::string& f) { return samePath(f, path); });
    m_files.insert(m_files.begin(), path);
    if (static_cast<int>(m_files.size()) > m_size) {
        m_files.resize(static_cast<std::size_t>(m_size));
    }
    save();
}

std::vector<std::string> CRecentFileList::files() const
{
    return m_files;
}

void CRecentFileList::save() const
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, widen(m_keyPath).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    for (int i = 0; i < m_size; ++i) {
        if (i < static_cast<int>(m_files.size())) {
            const std::wstring value = widen(m_files[static_cast<std::size_t>(i)]);
            RegSetValueExW(key, valueName(i).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        } else {
            RegDeleteValueW(key, valueName(i).c_str());
        }
    }
    RegCloseKey(key);
}

}  // namespace platform::win32
