#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/IInstanceLock.h"
#include "app/IPortScan.h"
#include "platform/Clock.h"
#include "platform/ISerialPort.h"
#include "protocol/CUploadRun.h"

namespace protocol {
class CDeviceProgrammer;
}

namespace app {

class CTarnelDoc;
class IUploadForm;

// The upload form's logic, with no window of its own: it fills and resets
// the form, keeps the enable rules of Open and Upload, and runs the upload
// on the thread that calls OnUpload, through a CUploadRun whose steps it
// shows on an IUploadForm (the toolkit's controls, or a recorder in tests).
//
// Three flags guard re-entry while a run is on the stack (the form pumps
// events between bytes): the document's busy flag (Open and Upload
// disabled), the cancel latch m_cancelled (asked before every step, never
// cleared) and, around the completion sweep, m_sweeping.
class CTarnelView : private protocol::IUploadRunObserver {
public:
    // What the view needs of the program around it besides its form.
    struct Services {
        // Paces the programmer and the completion sweep; required.
        std::unique_ptr<platform::CClock> clock;
        // The port box's list and tooltips; null: this system's COM ports.
        std::unique_ptr<IPortScan> ports;
        // The single-instance lock; null: none can be had (107 at the
        // first initial update).
        InstanceLocker lockInstance;
        // The programmer's serial port; null: the system's.
        std::unique_ptr<platform::ISerialPort> port;
    };

    CTarnelView(IUploadForm& form, CTarnelDoc& document, Services services);
    ~CTarnelView() override;
    CTarnelView(const CTarnelView&) = delete;
    CTarnelView& operator=(const CTarnelView&) = delete;

    // After the start-up document and after every file opening.
    void OnInitialUpdate();
    // The Upload command.
    void OnUpload();
    // The port box's choice changed.
    void OnSelchangePort();
    // Closing and destroying: cancel the run, shut the link down.
    void OnClose();
    void OnDestroy();
    // Hides the closing message and both animations; nothing before the
    // first initial update. Also called before every file opening.
    void resetDisplay();
    // The OK/Cancel error box with `detail` (what the serial layer knew)
    // under the message; Cancel ends the tool. Returns 0.
    int reportError(int messageId, const std::string& detail = {});
    // Brush, programmer, port list and instance lock, each only if there.
    void releaseResources();

    // The update handlers of the frame ask these.
    bool uploadEnabled() const;
    bool fileOpenEnabled() const;
    // The About box is a modal loop of its own, which would hold a run's
    // pauses: out of reach while the document is busy.
    bool aboutEnabled() const;

    bool isRunning() const { return m_runDepth > 0; }
    CTarnelDoc& document() { return m_document; }

    std::string m_fileName;
    int m_cancelled = 0;
    std::unique_ptr<protocol::CDeviceProgrammer> m_programmer;
    std::string m_portText = "COM";
    std::unique_ptr<IInstanceLock> m_instanceMutex;
    bool m_doneBrush = false;  // the closing message's green background is set
    bool m_initialized = false;
    bool m_done = false;
    std::unique_ptr<std::vector<int>> m_ports;

private:
    void upload();
    void prepareProgress();
    // The run's steps through CUploadRun; its observer calls land below.
    void runUpload();
    void advanceProgress(int increment);
    void showCompletion();
    void fillPortList();
    void loadAnimations();
    void checkSingleInstance();
    void updatePortTooltip();
    void updateFileTooltip();
    void logLineState(const char* when);

    // IUploadRunObserver
    void stepStarted(protocol::RunStep step) override;
    void pageDone(int index, const firmware::DataBlock& page, int progressIncrement) override;
    void errorRaised(const protocol::RunError& error) override;
    void done() override;

    IUploadForm& m_form;
    CTarnelDoc& m_document;
    std::unique_ptr<platform::CClock> m_clock;
    std::unique_ptr<IPortScan> m_portScan;
    InstanceLocker m_lockInstance;
    // A programmer released while a run uses it: shut down at once, freed
    // when the run has left the stack.
    std::unique_ptr<protocol::CDeviceProgrammer> m_releasedProgrammer;
    int m_runDepth = 0;
    bool m_runOnStack = false;    // a CUploadRun holds the programmer
    bool m_lineStepSeen = false;  // the run has begun a step on the line
    bool m_sent = false;          // the last run went through to the closed port
    bool m_sweeping = false;
};

}  // namespace app
