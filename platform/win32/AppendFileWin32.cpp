#include <stdexcept>

#include <windows.h>

#include "platform/AppendFile.h"
#include "platform/win32/ErrorText.h"

namespace platform {

// FILE_APPEND_DATA alone: every write goes to the end of the file as it is
// then, in one piece; others may read, write and rename it meanwhile.
CAppendFile::CAppendFile(const std::string& path)
{
    HANDLE file = CreateFileW(win32::widen(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path + ": " +
                                 win32::systemErrorText(win32::lastSystemError()));
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
}

CAppendFile::~CAppendFile()
{
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool CAppendFile::append(std::string_view record)
{
    DWORD written = 0;
    return WriteFile(reinterpret_cast<HANDLE>(m_handle), record.data(),
                     static_cast<DWORD>(record.size()), &written, nullptr) &&
           written == record.size();
}

std::string hostName()
{
    wchar_t name[256] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    return win32::narrow(std::wstring(name, size));
}

}  // namespace platform
