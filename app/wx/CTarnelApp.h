#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

namespace app {
class CTarnelDoc;
}

namespace platform::gui {
class CRecentFileList;
}

namespace app::gui {

class CMainFrame;

// The application: settings key and recent-file list, then one document with
// its frame and form view, opened empty or with the file named on the
// command line.
class CTarnelApp : public wxApp {
public:
    CTarnelApp();
    ~CTarnelApp() override;

    bool OnInit() override { return InitInstance(); }
    // The main loop's exit code, or 130 when a signal ended the program.
    int OnRun() override;
    int OnExit() override;
    void ExitMainLoop() override;

    bool InitInstance();
    // Settings key and recent-file list, the toolkit's dialogs: what comes
    // before the first document.
    void initialise();
    // The document, frame and view, with `path` opened or an empty document;
    // false when the frame cannot be made. Shows the window.
    bool createShell(const std::optional<std::string>& path);

    // SIGINT, SIGTERM or SIGHUP: as a close of the window, whatever is
    // shown (a running upload stops at its next byte and releases the port
    // with its settings restored); then the program ends with 130.
    void onInterrupt(int signal);
    void onFrameDestroyed() { m_frame = nullptr; }

    CMainFrame* mainFrame() const { return m_frame; }
    CTarnelDoc* document() const { return m_document.get(); }
    platform::gui::CRecentFileList* recentFiles() const { return m_recentFiles.get(); }

    // Makes the clock that paces the programmer; unset gives the window's
    // own clock (tests hand in a faster one where pacing does not matter).
    std::function<std::unique_ptr<platform::CClock>()> m_clockFactory;
    // Shows the boxes of the document and the form: the toolkit's, from
    // initialise() (tests hand in a recorder before the shell is made).
    platform::BoxReporter m_boxes;

private:
    std::unique_ptr<platform::gui::CRecentFileList> m_recentFiles;
    std::unique_ptr<CTarnelDoc> m_document;
    CMainFrame* m_frame = nullptr;
    bool m_interrupted = false;
};

}  // namespace app::gui
