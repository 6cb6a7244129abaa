// The desktop tool. `tarnel [firmware file]`; `tarnel --version` prints the
// project's version and the version record, and ends.
#include <cstring>
#include <iostream>

#include <wx/app.h>

#include "app/wx/CTarnelApp.h"
#include "platform/ProjectVersion.h"
#include "res/Resources.h"

// wxWidgets names the application class at global scope.
using app::gui::CTarnelApp;

wxIMPLEMENT_APP_NO_MAIN(CTarnelApp);

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tarnel " << platform::kProjectVersion << " ("
                  << res::versionString("ProductName") << ' '
                  << res::versionString("ProductVersion") << ", "
                  << res::versionString("OriginalFilename") << ")\n";
        return 0;
    }
    return wxEntry(argc, argv);
}
