#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Line errors counted by the driver since the previous look (bit flags).
enum LineError : std::uint32_t {
    kFrameError = 1u << 0,
    kParityError = 1u << 1,
    kOverrunError = 1u << 2,
    kBreak = 1u << 3,
    kBufferOverrun = 1u << 4,
};

// Character format of a line; codes as the serial layer above speaks them:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 2 two.
struct LineSettings {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopBits = 0;
    bool operator==(const LineSettings&) const = default;
};

// One serial device as the transport sees it: the system's port (termios
// here, the Win32 comm calls elsewhere) or an in-memory line for tests.
//
// Thread use: one thread opens, configures, writes and closes; while the
// port is open a second thread (the link's reader) may wait, count, take
// line errors and read. wakeWaiter may come from any thread.
//
// Every failing operation leaves a text in lastError() naming the port, the
// step and the reason.
class ISerialPort {
public:
    enum class Wait { Readable, Woken, TimedOut, Gone };

    virtual ~ISerialPort() = default;

    // Opens the device exclusive to this process; false when it is missing,
    // not permitted or busy. Keeps the line settings it found for close.
    virtual bool open(const std::string& path) = 0;
    // Restores the settings found by open and closes; true when closed or
    // not open. When the system refuses, the port stays open and names its
    // path.
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
    // The device path while open, empty while closed.
    virtual const std::string& path() const = 0;
    // The rate of the last successful setLine (0 before it).
    virtual std::uint32_t baudRate() const = 0;

    // Raises DTR. A device without modem lines is no failure.
    virtual bool raiseDtr() = 0;

    // Applies baud rate and character format, raw mode, XON/XOFF off; the
    // hardware handshake stays as the driver had it. Fails, keeping the
    // previous settings, when the driver does not take them.
    virtual bool setLine(const LineSettings& settings) = 0;
    // Fills the settings in force; all 0 when they cannot be had.
    virtual bool getLine(LineSettings& settings) = 0;

    // Bytes waiting in the input queue; -1 when the count cannot be had.
    virtual int bytesWaiting() = 0;
    // Line errors since the previous call (LineError flags), which clears
    // them. 0 also when the driver keeps no error information.
    virtual std::uint32_t takeLineErrors() = 0;
    // Discards received bytes that have not been read, and pending errors.
    virtual bool purgeInput() = 0;

    // Writes all bytes and waits until the driver has sent them, giving up
    // after `timeoutMs`. Returns the bytes that went out: fewer than asked
    // when the line is gone, the driver refused or the line stayed blocked.
    virtual std::size_t write(const std::uint8_t* data, std::size_t count,
                              std::uint32_t timeoutMs) = 0;
    // Takes up to `count` queued bytes without waiting.
    virtual std::size_t readQueued(std::uint8_t* data, std::size_t count) = 0;

    // Waits until input is queued (when `watchPort`; a port that learns of
    // line errors apart from the bytes also ends the wait on one),
    // wakeWaiter() was called since the last clearWake() (when `watchWake`),
    // or `timeoutMs` of real time pass (-1: no limit). Gone when the port is
    // watched and the line has gone away with nothing left to read.
    virtual Wait wait(int timeoutMs, bool watchPort, bool watchWake) = 0;
    // Ends a wait that watches the wake-up, now or the next one to begin,
    // until clearWake(); from any thread.
    virtual void wakeWaiter() = 0;
    // Takes back an earlier wake-up, before a new waiter starts. False when
    // this port cannot wake a waiter at all (lastError() says why).
    virtual bool clearWake() = 0;

    virtual std::string lastError() const = 0;
    // Records why a step of the layer above failed, so lastError tells it.
    virtual void noteError(const std::string& text) = 0;
};

// The system's serial port of this platform.
std::unique_ptr<ISerialPort> makeSystemSerialPort();

}  // namespace platform
