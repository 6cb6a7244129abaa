#include "cli/SystemSetup.h"

#include <cwchar>

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/win32/ErrorText.h"
#include "platform/win32/TimerResolution.h"

namespace cli {

struct CSystemSetup::State {
    platform::win32::CTimerResolution timer;
    UINT outputCodePage = GetConsoleOutputCP();
};

CSystemSetup::CSystemSetup() : m_state(std::make_unique<State>())
{
    // The texts are UTF-8 (the ellipsis of a cut header, file names).
    SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> CSystemSetup::arguments(int argc, char** argv) const
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> utf8;
    for (int i = 0; i < count; ++i) {
        // "/?" asks for help on Windows; it can be no path there.
        utf8.push_back(i > 0 && std::wcscmp(words[i], L"/?") == 0
                           ? std::string("--help")
                           : platform::win32::narrow(words[i]));
    }
    LocalFree(words);
    return utf8;
}

CSystemSetup::~CSystemSetup()
{
    if (m_state->outputCodePage != 0) {
        SetConsoleOutputCP(m_state->outputCodePage);
    }
}

}  // namespace cli
