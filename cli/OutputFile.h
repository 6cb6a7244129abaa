#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

// A file that could not be written; what() says which and why.
class COutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes content to path by way of a file of its own in the same folder,
// flushed to the disk and then put in place: a failure leaves neither a
// part of the file nor the one written. On Linux that file has no name
// until it is whole (O_TMPFILE), so a kill leaves nothing either; elsewhere
// it is a hidden temporary file that is renamed. An existing file at path
// (a link, too) is replaced only with replace; else COutputError says it
// exists, also when it appears while the file is written. Replacing, a link
// is written through to its file, and the file replaced keeps its
// permissions (on Linux its owner too, where the user may). An interrupt
// while it writes waits until the file is in place (CHeldInterrupts).
//
// The system's calls are in posix/OutputFile.cpp and win32/OutputFile.cpp.
void writeWholeFile(const std::string& path, std::string_view content, bool replace);

// "path exists; --force replaces it"
inline std::string existsText(const std::string& path)
{
    return path + " exists; --force replaces it";
}

}  // namespace cli
