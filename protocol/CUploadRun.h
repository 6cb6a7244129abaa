#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace firmware {
class CRecordDispatcher;
struct DataBlock;
}  // namespace firmware

namespace protocol {

class CDeviceProgrammer;

// The steps of one upload, in the order a run takes them.
enum class RunStep {
    OpenPort,        // exclusive open, DTR raised
    ConfigurePort,   // 19200 bit/s, 8N1, read time-out
    StartListening,  // the link's reader watches for the answer
    Connect,         // wake-up, answer check, preparation
    SendPages,       // every page of the image
    Finish,          // closes the transfer
    StopListening,
    RestorePort,  // back to 9600 bit/s
    ClosePort,
};

// Why a step failed: the message shown (111 "Timeout error" replaces the
// raised id when the link's last read timed out), the id raised, and what
// the layer below knew (errno, device, step, page).
struct RunError {
    RunStep step = RunStep::OpenPort;
    int id = 0;
    int raisedId = 0;
    std::string detail;
};

// Follows one run; every call comes on the thread that runs it.
class IUploadRunObserver {
public:
    virtual ~IUploadRunObserver() = default;
    virtual void stepStarted(RunStep) {}
    // The port is open (trace hooks go on the link now).
    virtual void portOpened() {}
    // The boot loader answered and took the preparation commands.
    virtual void connected() {}
    // A page's packet went out: its place in the upload, the block, and the
    // progress it is worth (packet bytes written plus a weight per record).
    virtual void pageDone(int index, const firmware::DataBlock& page, int progressIncrement) = 0;
    // After a failed step. The run goes on with its next step unless the
    // cancellation predicate says stop; an exchange error (connect, pages,
    // finish) always ends the transfer.
    virtual void errorRaised(const RunError& error) = 0;
    // Every page went out and the port was restored and closed.
    virtual void done() {}
};

// One upload, the same for the desktop tool and the command line: open,
// configure 19200, start listening, connect, every page, finish, stop
// listening, 9600, close. `cancelled` is asked before every step (and
// before every page); once it answers true nothing more is started. Once
// the last byte of the finish has gone out the transfer is whole: a cancel
// in the pause after it ends the run as done, the port left as it is. A
// failed open or set-up is reported and the run goes on unless cancelled
// (the desktop's OK); an exchange error, or a reader that cannot start,
// ends the transfer. What a caller does to release the port after a failed
// run is its own (the command line closes it at once).
class CUploadRun {
public:
    // The line during the transfer, and after a completed one.
    static constexpr int kBaudRate = 19200;
    static constexpr int kIdleBaudRate = 9600;
    // How the link's reader is started: the user value it is given (the
    // boot loader's answer) and its threshold of one byte.
    static constexpr int kAnswerByte = 0xB0;
    static constexpr unsigned kAnswerThreshold = 1;
    // The image's blocks that are the pages (S2 records).
    static constexpr int kPageRecordType = 2;

    CUploadRun(CDeviceProgrammer& programmer, const firmware::CRecordDispatcher* image,
               IUploadRunObserver& observer, std::function<bool()> cancelled);

    // True when the run went through to the closed port, or was cancelled
    // once the whole transfer had gone out.
    bool run(const std::string& port);
    // The same; `label` names the port in error details (the command line's
    // simulator is opened by its device path but called "simulator").
    bool run(const std::string& port, const std::string& label);

    // Pages whose packet went out in the last run.
    int pagesSent() const { return m_pagesSent; }

private:
    // Listen, connect, every page, finish; false when it did not go through.
    bool transfer(const std::string& label);
    // Counts the page and tells the observer when `written` packet bytes went out.
    void pageSent(int index, const firmware::DataBlock& page, int written);
    void raise(RunStep step, int id, const std::string& detail);

    CDeviceProgrammer& m_programmer;
    const firmware::CRecordDispatcher* m_image;  // not owned; stays in place for the run
    IUploadRunObserver& m_observer;
    std::function<bool()> m_cancelled;
    int m_pagesSent = 0;
};

}  // namespace protocol
