#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// Paths are UTF-8 in std::string everywhere in Tarnel. A std::filesystem::path
// made from a std::string takes it in the system's narrow encoding, which on
// Windows is the ANSI code page, not UTF-8: paths cross over through
// these (posix/Utf8Path.cpp; on Windows win32/Utf8Path.cpp, through UTF-16).

// The path a UTF-8 string names.
std::filesystem::path pathFromUtf8(const std::string& utf8);

// A path as UTF-8.
std::string utf8FromPath(const std::filesystem::path& path);

// std::fopen of a UTF-8 path (on Windows _wfopen of its UTF-16 form).
std::FILE* openFile(const std::string& utf8Path, const char* mode);

}  // namespace platform
