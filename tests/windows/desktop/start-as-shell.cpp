// Starts a program as a console's shell starts a program of the window
// subsystem: in the same console, without handing it standard handles (it
// gets none), or with its standard output redirected to a file.
//
//   start-as-shell console PROGRAM [ARGS...]
//   start-as-shell FILE PROGRAM [ARGS...]     output to FILE
// Exits with the program's exit code.
#include <iostream>
#include <string>

#include <windows.h>

namespace {

std::wstring quoted(const std::wstring& word)
{
    return L"\"" + word + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::cerr << "usage: start-as-shell console|FILE PROGRAM [ARGS...]\n";
        return 2;
    }
    const std::wstring mode = argv[1];
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        line += (i > 2 ? L" " : L"") + quoted(argv[i]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE file = nullptr;
    BOOL inherit = FALSE;
    // Not attached to the console either: wine would attach a program of
    // the window subsystem to its parent's console, where Windows does not.
    DWORD flags = DETACHED_PROCESS;
    if (mode != L"console") {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
        file = CreateFileW(mode.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::cerr << "start-as-shell: cannot make the output file\n";
            return 2;
        }
        startup.hStdOutput = file;
        inherit = TRUE;
        flags = 0;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr,
                        &startup, &process)) {
        std::cerr << "start-as-shell: cannot start the program (" << GetLastError() << ")\n";
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (file) {
        CloseHandle(file);
    }
    return static_cast<int>(code);
}
