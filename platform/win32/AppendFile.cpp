#include "platform/AppendFile.h"

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include <windows.h>

#include "platform/win32/ErrorText.h"

namespace platform {

namespace {

std::string systemError(const char* what)
{
    return std::string(what) + ": " + win32::systemErrorText(win32::lastSystemError());
}

// The file for one record: to read and write where it may be (a record cut
// short can then be cut off again), else to append alone. Others may read,
// write and rename it meanwhile.
HANDLE openForRecord(const std::string& path, bool& whole)
{
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const std::wstring name = win32::widen(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    whole = file != INVALID_HANDLE_VALUE;
    if (!whole && GetLastError() == ERROR_ACCESS_DENIED) {
        file = CreateFileW(name.c_str(), FILE_APPEND_DATA, kShare, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return file;
}

struct Handle {
    HANDLE file;
    ~Handle() { CloseHandle(file); }
};

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

}  // namespace

CAppendFile::CAppendFile(std::string path) : m_path(std::move(path))
{
    bool whole = false;
    HANDLE file = openForRecord(m_path, whole);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + m_path + ": " +
                                 win32::systemErrorText(win32::lastSystemError()));
    }
    CloseHandle(file);
}

std::string CAppendFile::append(std::string_view record) const
{
    // Not every system keeps an append whole (wine places it with a seek
    // and a write): the writers of this process take turns, and those of
    // others wait for the whole file's lock.
    static std::mutex turn;
    std::lock_guard lock(turn);
    bool readable = false;
    const HANDLE file = openForRecord(m_path, readable);
    if (file == INVALID_HANDLE_VALUE) {
        return systemError("cannot open it");
    }
    const Handle open{file};
    OVERLAPPED whole{};
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    // Under the lock the end stays where it is found until the record is in.
    LARGE_INTEGER size{};
    const bool undoable =
        locked && readable && GetFileSizeEx(file, &size) && GetFileType(file) == FILE_TYPE_DISK;
    const auto end = static_cast<std::uint64_t>(size.QuadPart);
    std::string data;
    if (undoable && end > 0) {
        char last = '\n';
        DWORD read = 0;
        OVERLAPPED place = at(end - 1);
        if (ReadFile(file, &last, 1, &read, &place) && read == 1 && last != '\n') {
            data = '\n';  // after a part of a record that could not be cut off
        }
    }
    data += record;
    // At the end as found under the lock; without it, wherever the end is.
    OVERLAPPED place = undoable ? at(end) : at(~std::uint64_t{0});
    DWORD written = 0;
    const bool wrote =
        WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, &place);
    std::string failure;
    if (!wrote) {
        failure = systemError("write");
    } else if (written != data.size()) {
        failure = "write: " + std::to_string(written) + " of " + std::to_string(data.size()) +
                  " bytes written";
    }
    if (!failure.empty() && written > 0 && undoable) {
        LARGE_INTEGER back{};
        back.QuadPart = size.QuadPart;
        if (!SetFilePointerEx(file, back, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
            failure += "; " + systemError("the part written could not be cut off");
        }
    }
    if (locked) {
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
    }
    return failure;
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
