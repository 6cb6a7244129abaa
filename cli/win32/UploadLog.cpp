// The --log file on Windows: opened for appending only (FILE_APPEND_DATA),
// so that every WriteFile lands at the end of the file as it is then, also
// when several processes share it; a record is one WriteFile.
#include "cli/UploadLog.h"

#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/win32/ErrorText.h"

namespace cli {

using platform::win32::lastSystemError;
using platform::win32::narrow;
using platform::win32::systemErrorText;
using platform::win32::widen;

CUploadLog::CUploadLog(const std::string& path, LoggedFirmware firmware)
    : m_path(path), m_host(hostName()), m_firmware(std::move(firmware))
{
    // Not inherited (no security attributes): a child keeps no handle of it.
    const HANDLE file = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open the log " + path + ": " +
                                 systemErrorText(lastSystemError()));
    }
    // Kept as a descriptor, as the class holds one; closing it closes the
    // handle.
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_WRONLY);
    if (m_fd < 0) {
        CloseHandle(file);
        throw std::runtime_error("cannot open the log " + path);
    }
}

CUploadLog::~CUploadLog()
{
    _close(m_fd);
}

bool CUploadLog::append(const std::string& line)
{
    // A short write (disk full) is not completed, as a second write could
    // land after another process's record.
    DWORD written = 0;
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(m_fd));
    return WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

std::string hostName()
{
    wchar_t name[256] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    return narrow(std::wstring(name, size));
}

}  // namespace cli
