#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file that records are added to at its end, each whole or not at all,
// so that the records of several threads or processes sharing the file
// never mix and a reader never meets half of one. AppendFile.cpp on POSIX,
// win32/AppendFile.cpp on Windows.
//
// Each record opens the file by its path anew (made when it is not there):
// a log moved away and made again (logrotate) gets the records that follow.
// The record is written under a lock of the whole file that every writer
// of ours takes, in one write to a file opened for appending (O_APPEND;
// FILE_APPEND_DATA on Windows). A record that did not all go out (a full
// disk) is cut off again; where that cannot be done (no lock, not a
// regular file) the next record starts on a line of its own, after the
// part that stayed.
class CAppendFile {
public:
    // Opens the file once, to tell at once when it cannot be; throws
    // std::runtime_error with the system's reason.
    explicit CAppendFile(std::string path);

    // Adds the record; empty when it is in the file whole, else why not.
    std::string append(std::string_view record) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The machine's host name; empty when it cannot be had.
std::string hostName();

}  // namespace platform
