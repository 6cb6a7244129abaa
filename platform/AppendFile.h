#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file that records are added to at its end, each in one write to a file
// opened for appending (O_APPEND; FILE_APPEND_DATA on Windows), so that the
// records of several threads or processes sharing the file never mix.
// AppendFile.cpp on POSIX, win32/AppendFileWin32.cpp on Windows.
class CAppendFile {
public:
    // Opens the file, made when it is not there; throws std::runtime_error
    // with the system's reason when it cannot.
    explicit CAppendFile(const std::string& path);
    ~CAppendFile();
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    // One write of the whole record; false when it did not all go out (it
    // is not completed: a second write could land after another's record).
    bool append(std::string_view record);

private:
    std::intptr_t m_handle = -1;  // the descriptor, or the Windows handle
};

// The machine's host name; empty when it cannot be had.
std::string hostName();

}  // namespace platform
