#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include <sys/types.h>
#include <termios.h>

#include "platform/ISerialPort.h"
#include "platform/PortErrors.h"

namespace platform {

// One serial device on POSIX termios, opened for this process alone.
//
// Thread use: one thread opens, configures and closes; while the port is
// open a second thread (the link's reader) may wait, count and read. The
// descriptors are atomics, the error snapshot and the last error text are
// guarded, so both threads may call every operation but open and close.
// A waiter is woken through an eventfd the port makes on the first
// clearWake().
//
// Every failing operation leaves a text in lastError() naming the port, the
// step and the system's reason.
class CSerialPort final : public ISerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens without becoming the controlling terminal and without blocking,
    // then makes the port exclusive: flock(LOCK_EX | LOCK_NB) against every
    // other opener and TIOCEXCL against plain opens. A port that another
    // opener holds in exclusive mode (which a privileged open gets past) is
    // closed again untouched. Saves the line settings for close. False when
    // the device is missing, not permitted (the text names the owning group
    // and how to join it) or busy (the text names the holder where /proc
    // shows it).
    bool open(const std::string& path) override;
    // Restores the saved line settings, clears the exclusive mode open set
    // and closes; true when it was closed or not open. When the system
    // refuses the close, the descriptor and path are kept and false is
    // returned. A descriptor that is no longer this device's (closed behind
    // the port's back, its number perhaps taken by another file) is let go
    // without being touched.
    bool close() override;
    bool isOpen() const override { return m_fd.load() >= 0; }
    const std::string& path() const override { return m_path; }
    int descriptor() const { return m_fd.load(); }
    // The rate of the last successful setLine (0 before it).
    std::uint32_t baudRate() const override { return m_baudRate; }

    // Raises DTR. A device without modem lines (a pseudo-terminal) is no
    // failure.
    bool raiseDtr() override;

    // Applies baud rate and character format, raw mode, XON/XOFF off; the
    // hardware handshake stays as the driver had it. Reads the settings back
    // and fails when the driver did not take them (an unsupported rate).
    bool setLine(const LineSettings& settings) override;
    bool getLine(LineSettings& settings) override;

    // Bytes waiting in the input queue; -1 when the line is gone or the
    // count cannot be had.
    int bytesWaiting() override;
    // Line errors since the previous call (LineError flags). 0 also when the
    // driver keeps no counters (pseudo-terminals, many USB adapters): no
    // error information is not an error.
    std::uint32_t takeLineErrors() override;
    // Discards received bytes that have not been read.
    bool purgeInput() override;

    // Writes all bytes, waiting for room in poll(), then waits until the
    // driver has sent them (so pauses after a write count from the line).
    // Gives up after `timeoutMs` of real time. Returns the bytes that left
    // the queue: fewer than asked when the line is gone (EIO, hang-up), the
    // driver refused or the line stayed blocked.
    std::size_t write(const std::uint8_t* data, std::size_t count,
                      std::uint32_t timeoutMs) override;

    // Takes up to `count` queued bytes without waiting.
    std::size_t readQueued(std::uint8_t* data, std::size_t count) override;

    // Waits in poll() on the port and the wake-up eventfd. Line errors have
    // no poll event here: they are seen with the bytes they come with.
    Wait wait(int timeoutMs, bool watchPort, bool watchWake) override;
    void wakeWaiter() override;
    bool clearWake() override;

    std::string lastError() const override;
    // Records why a step of the layer above failed, so lastError tells it.
    void noteError(const std::string& text) override { setError(text); }

private:
    bool fail(const std::string& step, int err);
    void setError(const std::string& text);
    bool drainOutput(std::size_t& unsent, std::uint32_t budgetMs);
    static void waitForTransmitter(int fd);
    void snapshotCounters();
    void forget();

    std::atomic<int> m_fd{-1};
    std::atomic<int> m_wakeFd{-1};  // eventfd, made by the first clearWake
    std::string m_path;
    termios m_saved{};
    bool m_haveSaved = false;
    bool m_ownExclusive = false;  // TIOCEXCL set by open, cleared by close
    dev_t m_device = 0;           // what the descriptor refers to while open
    ino_t m_inode = 0;
    std::uint32_t m_baudRate = 0;

    CLastError m_error;
    mutable std::mutex m_mutex;  // guards what follows
    bool m_haveCounters = false;
    std::uint32_t m_counters[5] = {};
};

// What is known about who holds a device: "process 1234 (minicom)" from
// /proc, or empty when no process readable to us has it open.
std::string deviceHolder(const std::string& path);

}  // namespace platform
