// Runs the desktop tests in one toolkit application: a private runtime,
// configuration and home directory, no port but those a test sets up.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "app/wx/CTarnelApp.h"
#include "tests/support/Files.h"

using app::gui::CTarnelApp;

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::TempDir home;  // removed after the toolkit's clean-up
    const std::string dir = home.path();
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("TARNEL_TEST_LOG", home.file("test.log").c_str(), 1);

    wxApp::SetInstance(new CTarnelApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        return 1;
    }
    wxTheApp->SetExitOnFrameDelete(false);
    // A toolkit assertion fails the test instead of waiting in a dialog.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_string().c_str(), line)
            << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
            << msg.utf8_string();
    });
    static_cast<CTarnelApp*>(wxTheApp)->initialise();
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
