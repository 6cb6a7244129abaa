#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/Clock.h"
#include "transport/CIoController.h"

namespace transport {

// The serial-port channel: line settings, a read time-out kept by this
// class, writes, purge, and a reader thread that watches the input queue and
// calls a handler.
//
// Threads: one thread (the caller's) makes every call; the reader thread,
// from startReader to stopReader, runs the handler (a callback or the
// virtual onReceive). Words both threads touch are atomics.
//
// read(buffer, count) never returns part of a request: it takes the bytes
// once `count` are queued. A pending line error (or a line that is gone)
// gives 0 at once with timedOut() 0; no bytes within the read time-out give
// 0 with timedOut() 1 and leave what is queued; a time-out of 0 waits
// without limit. It waits in the port's wait, measuring the time-out on the
// clock given to the constructor. A read made by the handler on the reader thread
// also ends, as a time-out, when stopReader is called.
class CSerialComm : public CIoController {
public:
    // Called for every byte written (sent = true) and read, on the thread
    // that wrote or read it (the reader thread for the handler's reads).
    using TraceHook = std::function<void(bool sent, const std::uint8_t* bytes, std::size_t count)>;

    // `port`: none for the system's serial port.
    explicit CSerialComm(platform::CClock& clock = platform::systemClock(),
                         std::unique_ptr<platform::ISerialPort> port = nullptr);
    ~CSerialComm() override;

    // The channel's open, then DTR raised.
    int open(const std::string& name) override;
    // Stops a running reader first.
    int close() override;

    // Writes every byte and waits until the driver has sent them; returns the
    // count that went out: short when the line is gone or stays blocked
    // (the time a write may take grows with its length at the line's rate).
    unsigned write(const std::uint8_t* buffer, unsigned count) override;
    // Pauses `ms` on the clock after the last write, counted from the end of
    // its bytes on the line: the pause starts no earlier than the write's
    // start plus the line time of what it wrote at the line's rate. The
    // driver's "sent" is not "on the wire": a USB adapter's chip holds a few
    // hundred bytes after the driver counts them gone, and a pseudo-terminal
    // has no line time at all. Where the write itself waited for the line,
    // the two overlap. One thread (the writer's) calls it.
    void pauseAfterWrite(std::uint32_t ms);
    unsigned read(std::uint8_t* buffer, unsigned count) override;
    // Sets the read time-out; 0 when no port is open (the value is kept).
    int setTimeout(unsigned milliseconds) override;
    // Takes a CSerialCommState: rate and character format; raw mode, XON/XOFF
    // off, hardware handshake as the driver had it.
    int setState(const CIoState& state) override;
    int getState(CIoState& state) override;
    // Discards received, unread bytes; always 0.
    int purge(int ignored) override;
    // Starts the reader: it calls the callback (or onReceive when there is
    // none) whenever at least `threshold` bytes are queued or a line error
    // was counted. After a call that read bytes it calls again as long as
    // enough are queued; after a call that read nothing and left the queue
    // as it was, it waits until the count changes. 0 when a reader runs
    // already, no port is open or no thread can be had; lastError() says
    // which.
    int startReader(ReceiveCallback callback, int userValue, unsigned threshold) override;
    // Asks the reader to stop, wakes it and waits until it has ended (a
    // running handler finishes first). 1 when no reader runs.
    int stopReader() override;

    // The reader's default handler: reads one byte and drops it.
    virtual void onReceive(int userValue, std::uint32_t errorFlags);

    // Set while no reader runs.
    void setTraceHook(TraceHook hook) { m_trace = std::move(hook); }

    // Bytes received and not yet read; -1 when the line is gone or closed.
    int queuedBytes() { return isOpen() ? m_handle->bytesWaiting() : -1; }
    int timedOut() const { return m_timedOut.load(); }
    unsigned timeoutMs() const { return m_timeoutMs.load(); }
    bool readerRunning() const { return m_readerIdle.load() == 0; }

protected:
    platform::CClock& m_clock;

private:
    struct ReaderParams {
        unsigned threshold;
        ReceiveCallback callback;
        int userValue;
    };
    void readerLoop(ReaderParams params);
    int readerFailure(const std::string& why);
    // Records that `step` failed for `why` (the device's path first, when
    // it has one), so lastError() tells this failure and not an earlier one.
    void noteFailure(const std::string& step, const std::string& why);
    void trace(bool sent, const std::uint8_t* bytes, std::size_t count);

    std::thread m_thread;
    std::atomic<int> m_readerIdle{1};  // also the stop request
    std::atomic<int> m_timedOut{0};
    std::atomic<std::uint32_t> m_timeoutMs{0};
    // Counted by every read, so the reader sees whether a handler read.
    std::atomic<std::uint64_t> m_bytesTaken{0};
    TraceHook m_trace;
    // The last write: when it began and its bytes' line time; the writer's
    // thread alone touches them.
    std::uint64_t m_writeStartUs = 0;
    std::uint64_t m_writeLineUs = 0;
};

}  // namespace transport
