#include "cli/UploadLog.h"

#include <stdexcept>
#include <utility>

#include <windows.h>

#include "platform/win32/ErrorText.h"

namespace cli {

using platform::win32::lastSystemError;
using platform::win32::systemErrorText;
using platform::win32::widen;

// FILE_APPEND_DATA alone: every write goes to the end of the file as it is
// then, in one piece, as O_APPEND does; others may read, write and rename.
CUploadLog::CUploadLog(const std::string& path, LoggedFirmware firmware)
    : m_path(path), m_host(hostName()), m_firmware(std::move(firmware))
{
    HANDLE file = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open the log " + path + ": " +
                                 systemErrorText(lastSystemError()));
    }
    m_handle = file;
}

CUploadLog::~CUploadLog()
{
    CloseHandle(m_handle);
}

bool CUploadLog::append(const std::string& line)
{
    DWORD written = 0;
    return WriteFile(m_handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

std::string hostName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    return std::string(name, size);
}

}  // namespace cli
