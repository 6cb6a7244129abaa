#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "transport/CKoraComm.h"

namespace firmware {
struct DataBlock;
}

namespace platform {
class CDocumentBase;
}

namespace protocol {

class ICommandSource;

// The tool's handle on the instrument: owns the link to its boot loader,
// takes the boot-loader commands from the document, and runs the
// connect, page and finish sequences.
//
// Every operation does nothing and returns 0 once the link has been
// released (releaseLink, shutdown); shutdown then returns 1. That holds
// also in the middle of a sequence: when the message pump releases the link
// (the window closed), the sequence ends without touching anything more.
//
// The pump is called after every command byte and every page packet (the
// desktop passes its frame's message pump; the command line passes none).
// Every pause goes through the clock (the desktop passes one whose sleep
// dispatches events; tests pass a virtual clock). The link talks through the
// system's serial port unless a port is given (tests and simulations pass
// the device end of an in-memory line).
//
// Failures of the exchange are raised as CMessageError with the message id
// (103 no answer, 106 no packet, 112 short write, 114 a pause held up more
// than a second beyond its length, measured on the clock) and the layer's
// detail; the other operations return 0 and lastError() tells why.
class CDeviceProgrammer {
public:
    explicit CDeviceProgrammer(platform::CClock& clock = platform::systemClock(),
                               std::function<void()> pump = {},
                               std::unique_ptr<platform::ISerialPort> port = nullptr);
    ~CDeviceProgrammer();
    CDeviceProgrammer(const CDeviceProgrammer&) = delete;
    CDeviceProgrammer& operator=(const CDeviceProgrammer&) = delete;

    // Takes the document's command set; a document that has none (another
    // class) leaves the programmer without commands.
    void setDocument(platform::CDocumentBase* document);

    int openPort(const std::string& name);
    // Rate, 8 data bits, no parity, one stop bit, then the 5000 ms read
    // time-out (set even when the rate failed). 1 only if both succeeded.
    int configurePort(int baudRate);
    int setLineState(int baudRate, int byteSize, int parity, int stopBits);
    int setReadTimeout(unsigned milliseconds);
    // Starts the link's reader; 0 when it cannot (lastError() says why).
    int startListening(int userValue, unsigned threshold);
    int stopListening();
    int purgeInput(int ignored);
    int hasTimedOut();
    int closePort();
    int shutdown();
    void releaseLink();

    // Sends the document's command `id` byte by byte, pausing `delayMs`
    // after each byte and pumping messages. A command the document lacks is
    // skipped. Raises 112 when a byte does not go out. False when the link
    // was released (by the pump) before every byte had gone out.
    bool sendCommand(int id, int delayMs);
    bool sendBytes(const std::uint8_t* data, const firmware::DataBlock& block, int delayMs);

    // Wakes the boot loader and prepares it for pages. Raises 103 when its
    // answer 0xB0 has not come after the wake-up commands (no second try);
    // the detail says what the link had seen instead.
    void connect();
    // Sends one page packet, pauses, sends the end command; returns the
    // packet bytes written. Raises 106 (no packet), 112 (short write) or 114
    // (held up); packetWritten() then tells whether the packet had gone out.
    int writePage(const firmware::DataBlock& page);
    // The bytes of the last writePage's packet when it went out whole (also
    // when the pause or the end command after it failed), else 0.
    int packetWritten() const { return m_packetWritten; }
    // Closes the transfer. True once its last byte has gone out: the pause
    // after it (and a release of the link by the pump then) takes nothing
    // from a transfer that the instrument has whole.
    bool finish();
    // Command 11, the page's address bytes, its data bytes; empty when the
    // document lacks command 11 or the page is malformed (no buffers where
    // it claims bytes, negative lengths).
    std::vector<std::uint8_t> buildPagePacket(const firmware::DataBlock& page);

    // Why the last operation of the link failed (errno text, port, step).
    std::string lastError() const;
    // The link, for trace hooks and state; null once released.
    transport::CKoraComm* link() { return m_link.get(); }

private:
    void pump();
    // Raises 114 when the pause of `pauseMs` after `bytesBefore` bytes
    // written, begun at `startMs` (by the clock), has lasted beyond it and
    // the bytes' line time by more than the tolerance, naming what it
    // followed (after(): the text). Nothing once the link has been released.
    template <class After>
    void checkPause(std::uint32_t startMs, std::uint32_t pauseMs, std::size_t bytesBefore,
                    const After& after);
    firmware::DataBlock* command(int id);

    platform::CClock& m_clock;
    std::function<void()> m_pump;
    std::unique_ptr<transport::CKoraComm> m_link;
    ICommandSource* m_document = nullptr;  // not owned
    int m_packetWritten = 0;
    bool m_closingLastCommand = false;  // finish sends the transfer's last command
    std::uint32_t m_lineRate = 0;       // the rate last set on the open port (0: the driver's)
};

}  // namespace protocol
