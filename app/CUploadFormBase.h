#pragma once

#include <string>
#include <string_view>

#include "app/IUploadForm.h"

namespace app {

class CFrameController;

// The calls of IUploadForm that are no control's: they go to the main
// frame's logic, the message box and the event log alike for every toolkit.
// A toolkit's form derives from it and implements the controls alone.
class CUploadFormBase : public IUploadForm {
public:
    int messageBox(const std::string& text, const std::string& caption, unsigned style,
                   const std::string& detail) override;
    void busyChanged() override;
    void pumpMessages() override;
    void requestClose() override;
    void runFinished() override;
    bool eventLogActive() const override;
    void logEvent(std::string_view line) override;

protected:
    explicit CUploadFormBase(CFrameController& frame) : m_frame(frame) {}

    // The frame is closing: the clock's pauses stop dispatching.
    bool frameClosing() const;

private:
    CFrameController& m_frame;
};

}  // namespace app
