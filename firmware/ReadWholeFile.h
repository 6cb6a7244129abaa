#pragma once

#include <memory>
#include <string>

#include "firmware/CLineList.h"

namespace firmware {

// The whole file in one buffer, as the text of a line list without lines,
// read as bytes (no line-end translation). Regular files are read at their
// size (a file that grows meanwhile is taken at its size); anything else (a
// pipe) grows the buffer until the end. CFileOpenError with the system's
// reason when the file cannot be opened or read, is a folder, or is larger
// than 2 GiB.
//
// The one part of the firmware reader that speaks to the operating system:
// ReadWholeFile.cpp on POSIX, ReadWholeFileWin32.cpp on Windows.
std::unique_ptr<CLineList> readWholeFile(const std::string& path);

}  // namespace firmware
