// The Windows C runtime's form of posix/OutputFile.cpp: names are UTF-8 and
// opened by their UTF-16 form, in binary mode (no LF to CR LF translation).
#include "cli/OutputFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "cli/Interrupts.h"
#include "platform/Utf8Path.h"

namespace cli {

namespace {

constexpr int kNameTries = 100;
// _write takes an unsigned int count.
constexpr std::size_t kMaxWrite = 1u << 30;

std::string reason(const std::string& path, const char* what, int error)
{
    return path + ": " + what + " (" + std::strerror(error) + ")";
}

// A new file of its own next to path, named after it; its descriptor.
int createTemporary(const std::string& path, std::filesystem::path& name)
{
    const std::filesystem::path target = platform::pathFromUtf8(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    static std::atomic<unsigned> serial{0};
    for (int i = 0; i < kNameTries; ++i) {
        name = folder / (L"." + target.filename().wstring() + L".tmp" +
                         std::to_wstring(::_getpid()) + L"-" + std::to_wstring(serial++));
        const int fd =
            ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            throw COutputError(reason(path, "cannot write in its folder", errno));
        }
    }
    throw COutputError(reason(path, "cannot write in its folder", EEXIST));
}

void writeAll(int fd, std::string_view content, const std::string& path)
{
    while (!content.empty()) {
        const auto chunk = static_cast<unsigned>(std::min(content.size(), kMaxWrite));
        const int n = ::_write(fd, content.data(), chunk);
        if (n <= 0) {
            throw COutputError(reason(path, "cannot write", n < 0 ? errno : EIO));
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::_commit(fd) != 0) {
        throw COutputError(reason(path, "cannot write", errno));
    }
}

// The runtime's rename never replaces a file, so without replace the
// rename itself refuses one that is there; the library's replaces it.
void publish(const std::filesystem::path& temporary, const std::string& path, bool replace)
{
    const std::filesystem::path target = platform::pathFromUtf8(path);
    if (replace) {
        std::error_code ec;
        std::filesystem::rename(temporary, target, ec);
        if (ec) {
            throw COutputError(path + ": cannot write (" + ec.message() + ")");
        }
        return;
    }
    if (::_wrename(temporary.c_str(), target.c_str()) == 0) {
        return;
    }
    const int error = errno;
    std::error_code ec;
    if (std::filesystem::symlink_status(target, ec).type() !=
            std::filesystem::file_type::not_found &&
        !ec) {
        throw COutputError(existsText(path));
    }
    throw COutputError(reason(path, "cannot write", error));
}

}  // namespace

void writeWholeFile(const std::string& path, std::string_view content, bool replace)
{
    const CHeldInterrupts held;
    std::filesystem::path temporary;
    int fd = createTemporary(path, temporary);
    try {
        writeAll(fd, content, path);
        const int closed = ::_close(fd);
        fd = -1;
        if (closed != 0) {
            throw COutputError(reason(path, "cannot write", errno));
        }
        publish(temporary, path, replace);
    } catch (...) {
        if (fd >= 0) {
            ::_close(fd);
        }
        ::_wunlink(temporary.c_str());
        throw;
    }
}

}  // namespace cli
