#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/win32/WinApi.h"

namespace app {
class CTarnelDoc;
}

namespace platform::win32 {
class CRecentFileList;
}

namespace app::win32 {

class CMainFrame;

// The application: settings key and recent-file list, then one document
// with its frame and form view, opened empty or with the file named on the
// command line.
class CTarnelApp {
public:
    explicit CTarnelApp(HINSTANCE instance);
    ~CTarnelApp();
    CTarnelApp(const CTarnelApp&) = delete;
    CTarnelApp& operator=(const CTarnelApp&) = delete;

    // The document, frame and view, with `path` opened or an empty
    // document; false when the frame cannot be made. Shows the window.
    bool InitInstance(const std::optional<std::string>& path);
    // The message loop, until the frame has gone; the exit code.
    int run();

    CMainFrame* mainFrame() const { return m_frame.get(); }
    CTarnelDoc* document() const { return m_document.get(); }
    platform::win32::CRecentFileList* recentFiles() const { return m_recentFiles.get(); }

private:
    HINSTANCE m_instance;
    std::unique_ptr<platform::win32::CRecentFileList> m_recentFiles;
    std::unique_ptr<CTarnelDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;  // goes before the document it shows
};

}  // namespace app::win32
