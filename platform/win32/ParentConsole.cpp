#include "platform/win32/ParentConsole.h"

#include <fstream>
#include <iostream>

#include "platform/win32/WinApi.h"

namespace platform::win32 {
namespace {

bool handedOver(DWORD stream)
{
    HANDLE handle = GetStdHandle(stream);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The C library's stdout of a program started without one cannot be
// reopened on the console (freopen fails on a stream that never had a
// file): the stream's buffer writes to the console instead. It lives as
// long as the program, as the stream it serves.
void writeToConsole(std::ostream& stream)
{
    auto* console = new std::filebuf;
    if (console->open("CONOUT$", std::ios::out)) {
        stream.rdbuf(console);
        stream.clear();
    } else {
        delete console;
    }
}

}  // namespace

void useParentConsole()
{
    const bool out = handedOver(STD_OUTPUT_HANDLE);
    const bool err = handedOver(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    if (!out) {
        writeToConsole(std::cout);
    }
    if (!err) {
        writeToConsole(std::cerr);
    }
}

}  // namespace platform::win32
