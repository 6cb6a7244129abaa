// The desktop tool on Windows. `tarnel [firmware file]`; `tarnel --version`
// prints the project's version and the version record, and ends.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/CTarnelApp.h"
#include "platform/ProjectVersion.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/ParentConsole.h"
#include "platform/win32/TimerResolution.h"
#include "res/Resources.h"

namespace {

// The command line as UTF-8 words (the system gives it in UTF-16).
std::vector<std::string> arguments()
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(platform::win32::narrow(words[i]));
    }
    LocalFree(words);
    return out;
}

}  // namespace

int main()
{
    const std::vector<std::string> args = arguments();
    if (args.size() == 2 && args[1] == "--version") {
        platform::win32::useParentConsole();
        std::cout << "tarnel " << platform::kProjectVersion << " ("
                  << res::versionString("ProductName") << ' '
                  << res::versionString("ProductVersion") << ", "
                  << res::versionString("OriginalFilename") << ")\n";
        return 0;
    }
    // The upload's pauses of 1 to 100 ms, not the system's 15.6 ms tick.
    const platform::win32::CTimerResolution timer;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC =
        ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    app::win32::CTarnelApp application(GetModuleHandleW(nullptr));
    std::optional<std::string> path;
    if (args.size() > 1) {
        path = args[1];
    }
    if (!application.InitInstance(path)) {
        return 1;
    }
    return application.run();
}
