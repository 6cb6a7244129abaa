#include "cli/OutputFile.h"

#include <atomic>
#include <filesystem>
#include <string>

#include <windows.h>

#include "platform/win32/ErrorText.h"

namespace cli {

namespace {

constexpr int kNameTries = 100;

// Names are UTF-8 on the command line's side.
std::filesystem::path pathOf(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string reason(const std::string& path, const char* what, DWORD error)
{
    return path + ": " + what + " (" + platform::win32::systemErrorText(error) + ")";
}

// A new file of its own next to path, named after it; its handle.
HANDLE createTemporary(const std::string& path, std::filesystem::path& name)
{
    const std::filesystem::path target = pathOf(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    static std::atomic<unsigned> serial{0};
    for (int i = 0; i < kNameTries; ++i) {
        name = folder / (L"." + target.filename().wstring() + L".tmp" +
                         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial++));
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            throw COutputError(reason(path, "cannot write in its folder", GetLastError()));
        }
    }
    throw COutputError(reason(path, "cannot write in its folder", ERROR_FILE_EXISTS));
}

void writeAll(HANDLE file, std::string_view content, const std::string& path)
{
    while (!content.empty()) {
        const DWORD chunk =
            content.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) {
            throw COutputError(reason(path, "cannot write", GetLastError()));
        }
        content.remove_prefix(written);
    }
    if (!FlushFileBuffers(file)) {
        throw COutputError(reason(path, "cannot write", GetLastError()));
    }
}

// Without replace the move itself refuses a file that is there.
void publish(const std::filesystem::path& temporary, const std::string& path, bool replace)
{
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(temporary.c_str(), pathOf(path).c_str(), flags)) {
        return;
    }
    const DWORD error = GetLastError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        throw COutputError(existsText(path));
    }
    throw COutputError(reason(path, "cannot write", error));
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view content, bool replace)
{
    std::filesystem::path temporary;
    HANDLE file = createTemporary(path, temporary);
    try {
        writeAll(file, content, path);
        const BOOL closed = CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        if (!closed) {
            throw COutputError(reason(path, "cannot write", GetLastError()));
        }
        publish(temporary, path, replace);
    } catch (...) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        DeleteFileW(temporary.c_str());
        throw;
    }
}

}  // namespace cli
