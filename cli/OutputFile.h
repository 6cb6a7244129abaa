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

// Writes content to path by way of a temporary file in the same folder,
// flushed to the disk and then renamed into place: a failure leaves neither
// a part of the file nor the temporary one. An existing file at path (a
// link, too) is replaced only with replace; else COutputError says it
// exists, also when it appears while the file is written. An interrupt
// while it writes waits until the file is in place (CHeldInterrupts).
//
// The system's calls are in OutputFilePosix.cpp and OutputFileWin32.cpp.
void writeWholeFile(const std::string& path, std::string_view content, bool replace);

// "path exists; --force replaces it"
inline std::string existsText(const std::string& path)
{
    return path + " exists; --force replaces it";
}

}  // namespace cli
