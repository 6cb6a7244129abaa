// Whole files on Windows: a temporary file of its own next to the target
// (CREATE_NEW), flushed, then moved into place. Without replace the move
// refuses a file that is there, also one that appeared meanwhile.
#include "cli/OutputFile.h"

#include <atomic>
#include <filesystem>

#include <windows.h>

#include "platform/Utf8Path.h"
#include "platform/win32/ErrorText.h"

namespace cli {

namespace {

using platform::win32::lastSystemError;
using platform::win32::systemErrorText;
using platform::win32::widen;

constexpr int kNameTries = 100;

std::string reason(const std::string& path, const char* what, DWORD error)
{
    return path + ": " + what + " (" + systemErrorText(error) + ")";
}

// A new file of its own next to path, named after it; its handle.
HANDLE createTemporary(const std::string& path, std::string& name)
{
    const std::filesystem::path target = platform::pathFromUtf8(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    static std::atomic<unsigned> serial{0};
    for (int i = 0; i < kNameTries; ++i) {
        name = platform::utf8FromPath(
            folder / platform::pathFromUtf8("." + platform::utf8FromPath(target.filename()) +
                                            ".tmp" + std::to_string(GetCurrentProcessId()) + "-" +
                                            std::to_string(serial++)));
        const HANDLE file = CreateFileW(widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        const DWORD error = lastSystemError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            throw COutputError(reason(path, "cannot write in its folder", error));
        }
    }
    throw COutputError(reason(path, "cannot write in its folder", ERROR_FILE_EXISTS));
}

void writeAll(HANDLE file, std::string_view content, const std::string& path)
{
    while (!content.empty()) {
        const DWORD chunk =
            content.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr)) {
            throw COutputError(reason(path, "cannot write", lastSystemError()));
        }
        if (written == 0) {
            throw COutputError(reason(path, "cannot write", ERROR_WRITE_FAULT));
        }
        content.remove_prefix(written);
    }
    if (!FlushFileBuffers(file)) {
        throw COutputError(reason(path, "cannot write", lastSystemError()));
    }
}

void publish(const std::string& temporary, const std::string& path, bool replace)
{
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(widen(temporary).c_str(), widen(path).c_str(), flags)) {
        return;
    }
    const DWORD error = lastSystemError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        throw COutputError(existsText(path));
    }
    throw COutputError(reason(path, "cannot write", error));
}

}  // namespace

std::string existsText(const std::string& path)
{
    return path + " exists; --force replaces it";
}

void writeWholeFile(const std::string& path, std::string_view content, bool replace)
{
    std::string temporary;
    HANDLE file = createTemporary(path, temporary);
    try {
        writeAll(file, content, path);
        const BOOL closed = CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        if (!closed) {
            throw COutputError(reason(path, "cannot write", lastSystemError()));
        }
        publish(temporary, path, replace);
    } catch (...) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        DeleteFileW(widen(temporary).c_str());
        throw;
    }
}

}  // namespace cli
