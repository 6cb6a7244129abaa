#pragma once

#include <memory>
#include <string>

#include "firmware/CLineList.h"

namespace firmware {

// The whole file in one buffer, as the text of a line list without lines,
// read as bytes (no line-end translation), at the size it has when opened
// (a file that grows meanwhile is taken at that size). CFileOpenError with
// the system's reason when the file cannot be opened or read, when it is
// not a regular file (a folder, a FIFO, a device: refused before a byte is
// read, so nothing waits for a writer), or when it is 2 GiB or larger.
//
// The one part of the firmware reader that speaks to the operating system:
// posix/ReadWholeFile.cpp on POSIX, win32/ReadWholeFile.cpp on Windows.
std::unique_ptr<CLineList> readWholeFile(const std::string& path);

}  // namespace firmware
