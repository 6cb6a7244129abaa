#include <mutex>
#include <stdexcept>

#include <windows.h>

#include "platform/AppendFile.h"
#include "platform/win32/ErrorText.h"

namespace platform {

// FILE_APPEND_DATA alone: every write goes to the end of the file as it is
// then; others may read, write and rename it meanwhile.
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
    // Not every system keeps an append whole (wine places it with a seek
    // and a write): the writers of this process take turns, and those of
    // others wait for the whole file's lock.
    static std::mutex turn;
    std::lock_guard lock(turn);
    const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    OVERLAPPED whole{};
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    DWORD written = 0;
    const bool wrote =
        WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
        written == record.size();
    if (locked) {
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    return wrote;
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
