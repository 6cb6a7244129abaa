#pragma once

// The POSIX calls the shared test helpers make that the Windows C runtime
// lacks or names otherwise; force-included into those helpers' Windows
// build (tests/windows/CMakeLists.txt).
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <direct.h>
#include <process.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name) != nullptr) {
        return 0;
    }
    // The runtime removes a variable set to "": an empty value reads as unset.
    return ::_putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return ::_putenv_s(name, "");
}

// Replaces the trailing XXXXXX of `pattern` until a new folder is made.
inline char* mkdtemp(char* pattern)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned value =
            static_cast<unsigned>(::_getpid()) * 2654435761u + counter.fetch_add(1) * 40503u;
        for (std::size_t i = length - 6; i < length; ++i) {
            pattern[i] = kLetters[value % 36];
            value /= 36;
        }
        if (::_mkdir(pattern) == 0) {
            return pattern;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}
