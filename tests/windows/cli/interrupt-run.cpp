// Starts a program with Ctrl-C switched off, as a parent that ignores it
// passes that on to its children; passes the program's output through; waits
// for it, and with --then-open tries the port the program had.
//
//   interrupt-run [--then-open PORT] PROGRAM [ARGS...]
//
// Prints "exit N" for the program's exit status and "port free" or
// "port held: <why>". The interrupt itself comes from outside (cli-on-wine).
#include <iostream>
#include <string>

#include <windows.h>

#include "platform/ISerialPort.h"

namespace {

std::string quoted(const std::string& word)
{
    return word.find_first_of(" \t\"") == std::string::npos ? word : "\"" + word + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    std::string port;
    if (argc > 3 && std::string(argv[1]) == "--then-open") {
        port = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::cerr << "usage: interrupt-run [--then-open PORT] PROGRAM [ARGS...]\n";
        return 2;
    }
    std::string command;
    for (int i = first; i < argc; ++i) {
        command += (command.empty() ? "" : " ") + quoted(argv[i]);
    }

    SetConsoleCtrlHandler(nullptr, TRUE);  // inherited by the program

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        std::cerr << "interrupt-run: CreatePipe failed\n";
        return 2;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::cerr << "interrupt-run: cannot start " << command << '\n';
        return 2;
    }
    CloseHandle(writeEnd);

    char buffer[512];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::cout.write(buffer, got).flush();
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    std::cout << "exit " << status << '\n';
    if (!port.empty()) {
        const auto probe = platform::makeSystemSerialPort();
        if (probe->open(port)) {
            std::cout << "port free\n";
            probe->close();
        } else {
            std::cout << "port held: " << probe->lastError() << '\n';
        }
    }
    return 0;
}
