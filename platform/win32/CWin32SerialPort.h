#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ISerialPort.h"
#include "platform/PortErrors.h"

namespace platform::win32 {

// One serial device through the Win32 comm calls, opened for this process
// alone (share mode 0). Beside the handle it holds a named mutex for the
// port, which keeps two Tarnel processes apart also where the system lets a
// second opener in (wine does not refuse one on share mode 0).
//
// The handle is opened for overlapped I/O so that a wait for input costs no
// CPU: WaitCommEvent(EV_RXCHAR | EV_ERR) on an event of its own, beside a
// stop event that wakeWaiter sets. A driver that ends that wait without an
// event (wine does on a line without modem signals, a pseudo-terminal) is
// waited on with an overlapped ReadFile of one byte instead, which such a
// driver holds until a byte comes; that byte is kept in a look-ahead of one
// byte, counted and read before the queue. Only a driver that refuses that
// too has its queue looked at every 5 ms. Reads and writes wait on their
// own OVERLAPPED, so the reader's thread and the writer's do not meet.
//
// The driver's read time-outs are off (ReadIntervalTimeout MAXDWORD, totals
// 0): ReadFile returns at once with what is queued. ClearCommError both
// counts the queue and clears the error state; the error flags it returns
// on the way are kept until takeLineErrors hands them on.
//
// Every failing operation leaves a text in lastError() naming the port, the
// step and the system's reason (FormatMessage of GetLastError).
class CWin32SerialPort final : public ISerialPort {
public:
    CWin32SerialPort();
    ~CWin32SerialPort() override;
    CWin32SerialPort(const CWin32SerialPort&) = delete;
    CWin32SerialPort& operator=(const CWin32SerialPort&) = delete;

    // CreateFileA on the path (\\.\COMn), exclusive; then the driver queues
    // (SetupComm 4096/1024, refused: "Couldn't set buffer"), the read
    // time-outs off and the event mask. Saves the line settings and
    // time-outs it found for close. False when the device is missing, busy
    // (Access is denied: another program holds it; or another Tarnel holds
    // its mutex) or not a serial port; the handle is closed again then.
    bool open(const std::string& path) override;
    // Restores the saved settings and closes; true when closed or not open.
    // When CloseHandle fails the handle and path are kept.
    bool close() override;
    bool isOpen() const override;
    const std::string& path() const override { return m_path; }
    std::uint32_t baudRate() const override { return m_baudRate; }

    // EscapeCommFunction(SETDTR). Its result is not looked at: a line without
    // modem signals (wine's pseudo-terminals) refuses it and is still usable.
    bool raiseDtr() override;

    // GetCommState, the rate and character format and no XON/XOFF, all else
    // as the driver has it (lineDcb); SetCommState, then GetCommState again:
    // fails when the driver did not take them, and puts the previous
    // settings back.
    bool setLine(const LineSettings& settings) override;
    bool getLine(LineSettings& settings) override;

    // cbInQue of ClearCommError and the look-ahead byte; -1 when the call
    // fails (the device is gone) and no byte is kept.
    int bytesWaiting() override;
    // The error flags of ClearCommError (and those it gave to earlier calls
    // since the last take) as LineError flags.
    std::uint32_t takeLineErrors() override;
    // PurgeComm(PURGE_RXCLEAR); the look-ahead byte and the pending error
    // flags dropped.
    bool purgeInput() override;

    // WriteFile, then waits until the driver's output queue (cbOutQue) is
    // empty, all within `timeoutMs`; a write still pending then is cancelled.
    // Returns the bytes that left the queue.
    std::size_t write(const std::uint8_t* data, std::size_t count,
                      std::uint32_t timeoutMs) override;
    // The look-ahead byte first, then ReadFile of what ClearCommError counts
    // as queued, up to `count`; never waits for more.
    std::size_t readQueued(std::uint8_t* data, std::size_t count) override;

    // WaitCommEvent (or the read of one byte) and the stop event in
    // WaitForMultipleObjects; bytes or line errors already there end it at
    // once. The waiting thread is the one that reads: a byte the wait took
    // is handed out by the next readQueued.
    Wait wait(int timeoutMs, bool watchPort, bool watchWake) override;
    void wakeWaiter() override;
    bool clearWake() override;

    std::string lastError() const override;
    void noteError(const std::string& text) override { setError(text); }

private:
    struct Saved;  // the DCB and COMMTIMEOUTS open found

    bool fail(const std::string& step, std::uint32_t code);
    bool failOpen(const std::string& what, const std::string& step, std::uint32_t code);
    void setError(const std::string& text);
    // ClearCommError: keeps its error flags for takeLineErrors; false when
    // the call fails (code in `code`).
    bool commStatus(std::uint32_t& inQueue, std::uint32_t& outQueue, std::uint32_t& code);
    bool drainOutput(std::size_t& unsent, std::uint32_t budgetMs);
    std::size_t readFromQueue(void* handle, std::uint8_t* data, std::size_t count);
    Wait waitForCommEvent(void* wake, int limitMs);
    Wait waitForByte(void* wake, int limitMs);
    Wait pollStep(void* wake, int limitMs, int stepMs);
    Wait waitEnded(std::uint32_t result);
    void keepAhead(std::uint8_t byte);
    void releaseLock();
    void forget();

    std::atomic<void*> m_handle;       // INVALID_HANDLE_VALUE while closed
    std::atomic<void*> m_wakeEvent{};  // manual-reset, made by the first clearWake
    void* m_portLock = nullptr;        // the named mutex of the open port
    std::string m_path;
    std::unique_ptr<Saved> m_saved;
    std::uint32_t m_baudRate = 0;

    // Only one WaitCommEvent may be pending on a handle: a second thread
    // that wants to wait on the port meanwhile looks again in short steps.
    std::mutex m_watchMutex;
    // The driver ends WaitCommEvent without an event: waits read one byte.
    std::atomic<bool> m_noCommEvents{false};
    // Nor does it hold a read on an empty queue: waits poll the queue.
    std::atomic<bool> m_noHeldRead{false};
    int m_emptyHeldReads = 0;  // in a row; the waiter's, under m_watchMutex

    CLastError m_error;
    mutable std::mutex m_mutex;         // guards what follows
    std::uint32_t m_pendingErrors = 0;  // CE_ flags not yet taken
    bool m_hasAhead = false;            // a byte a wait took from the line
    std::uint8_t m_ahead = 0;
};

}  // namespace platform::win32
