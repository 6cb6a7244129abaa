#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ISerialPort.h"

namespace platform {

struct CMemoryLine;  // what both ends share

// The device end of an in-memory serial line: what the code under test
// opens in place of a serial device (a CIoController takes it). Made by the
// line's far end (CMemoryFarEnd::makePort).
//
// It behaves as the system's port does where the layers above can tell:
// open takes any path (or only the one its far end names) and holds the line
// alone (a second device end is refused as busy); close restores the
// settings open found, lowers DTR and drops unread input; rates outside the
// usual list and unknown character formats are refused; a wait ends on
// input, a pending line error, a wake-up or a line that is gone; bytes that
// came before a hang-up can still be read. Writes are taken at once (no line
// time) unless the far end holds them up; a write held up gives up after
// its time budget as measured on the line's clock.
class CMemoryPort final : public ISerialPort {
public:
    explicit CMemoryPort(std::shared_ptr<CMemoryLine> line);
    ~CMemoryPort() override;
    CMemoryPort(const CMemoryPort&) = delete;
    CMemoryPort& operator=(const CMemoryPort&) = delete;

    bool open(const std::string& path) override;
    bool close() override;
    bool isOpen() const override;
    const std::string& path() const override { return m_path; }
    std::uint32_t baudRate() const override { return m_baudRate; }
    bool raiseDtr() override;
    bool setLine(const LineSettings& settings) override;
    bool getLine(LineSettings& settings) override;
    int bytesWaiting() override;
    std::uint32_t takeLineErrors() override;
    bool purgeInput() override;
    std::size_t write(const std::uint8_t* data, std::size_t count,
                      std::uint32_t timeoutMs) override;
    std::size_t readQueued(std::uint8_t* data, std::size_t count) override;
    Wait wait(int timeoutMs, bool watchPort, bool watchWake) override;
    void wakeWaiter() override;
    bool clearWake() override;
    std::string lastError() const override;
    void noteError(const std::string& text) override;

private:
    bool holdsLine() const;  // with the line's mutex held
    bool fail(const std::string& text);

    std::shared_ptr<CMemoryLine> m_line;
    // Changed only by open, close and setLine, which the reader does not
    // overlap (as with the system's port).
    std::string m_path;
    std::uint32_t m_baudRate = 0;
    LineSettings m_saved;
    // Guarded by the line's mutex.
    bool m_woken = false;
    std::string m_lastError;
};

// The far end of an in-memory serial line, played by a test or a
// simulation: what the device end writes arrives here, what is sent from
// here is queued at the device end. It can fault the line the way real ones
// fail (line errors, short and held-up writes, a hang-up, a refused open or
// close) and shows what the device end did to it (settings, DTR, purges,
// waits). Every call is safe from any thread; the device end's waits and
// held-up writes end as soon as something they wait for happens here.
//
// The clock must outlive both ends; destroying the far end hangs the line up.
class CMemoryFarEnd {
public:
    using Bytes = std::vector<std::uint8_t>;

    // `path`: the one path the device end opens; empty: any path.
    explicit CMemoryFarEnd(CClock& clock = systemClock(), std::string path = {});
    ~CMemoryFarEnd();
    CMemoryFarEnd(const CMemoryFarEnd&) = delete;
    CMemoryFarEnd& operator=(const CMemoryFarEnd&) = delete;

    // A device end on this line. Several may be made; one holds it at a time.
    std::unique_ptr<CMemoryPort> makePort();

    // Queues bytes at the device end; false (nothing queued) while no device
    // end has the line open or it is gone.
    bool send(const Bytes& bytes);
    // Takes the bytes the device end has written and nobody took yet.
    Bytes receive();
    // Bytes the device end has written since the line was made.
    std::size_t writtenCount() const;
    // Bytes sent from here and not yet read by the device end.
    std::size_t queuedAtDevice() const;

    // Faults. A line error (LineError flags) is pending until the device end
    // takes it or purges.
    void injectLineError(std::uint32_t flags);
    // The next write takes only `taken` bytes (the driver refuses the rest).
    void shortenNextWrite(std::size_t taken);
    // Writes take nothing until releaseWrites(), the hang-up or their budget.
    void blockWrites();
    void releaseWrites();
    // The line goes away (far end closed, adapter pulled): writes fail, waits
    // end as Gone once the queued bytes are read, a new open finds no device.
    void hangUp();
    // The line goes away once the device end has written `bytes` more, also
    // in the middle of a write.
    void hangUpAfter(std::size_t bytes);
    // Opens fail with "<path>: <reason>" until refuseOpen({}).
    void refuseOpen(std::string reason);
    // The next close fails with "<path>: close: <reason>"; the port stays open.
    void failNextClose(std::string reason);

    // What the device end did.
    bool deviceOpen() const;
    std::string openedPath() const;  // of the device end holding the line
    bool dtr() const;
    std::size_t dtrRaises() const;
    LineSettings lineSettings() const;                  // in force now (9600 8N1 at first)
    std::vector<LineSettings> settingsApplied() const;  // every setLine taken
    std::size_t purges() const;
    std::size_t writeCount() const;  // write calls, successful or not
    std::uint32_t lastWriteBudgetMs() const;
    // Looks a held-up write took at the clock and found its budget left;
    // one that begins after this call sees the clock as it is now.
    std::size_t heldWriteLooks() const;
    std::size_t waits() const;  // waits the device end began

    // Real-time-bounded waits for the device end's threads, so tests need
    // not sleep: until a thread is inside a wait, until one is inside a wait
    // that only a wake-up ends (no time limit, the port not watched), until
    // `total` waits have begun, until a write is held up by blockWrites().
    bool awaitWaiting(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool awaitParked(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool awaitWaits(std::size_t total,
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    bool awaitHeldWrite(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // For a far end played by a thread of its own: until the device end has
    // written bytes that receive() has not taken, or opened or let go of the
    // line since the caller saw it `open` (deviceOpen()); false once `limit`
    // of real time has passed without either.
    bool awaitDevice(bool open, std::chrono::milliseconds limit) const;

private:
    std::shared_ptr<CMemoryLine> m_line;
};

}  // namespace platform
