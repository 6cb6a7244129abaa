#include "protocol/CDeviceProgrammer.h"

#include <cstdio>
#include <iterator>
#include <new>

#include "firmware/DataBlock.h"
#include "platform/CDocumentBase.h"
#include "platform/LineTime.h"
#include "platform/TextFormat.h"
#include "protocol/CDeviceProgrammerAnswer.h"
#include "protocol/CDeviceProgrammerSteps.h"
#include "protocol/CMessageError.h"
#include "protocol/ICommandSource.h"
#include "protocol/Messages.h"

namespace protocol {

using firmware::DataBlock;
using platform::hexByte;
using transport::CKoraComm;
using transport::CSerialCommState;

namespace {

// "page 0x0102": the page number as the boot loader takes it.
std::string pageName(const DataBlock& page)
{
    if (page.addressLength < 2 || !page.address) {
        return "page";
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X", page.address[1], page.address[0]);
    return "page " + std::string(text);
}

}  // namespace

CDeviceProgrammer::CDeviceProgrammer(platform::CClock& clock, std::function<void()> pump,
                                     std::unique_ptr<platform::ISerialPort> port)
    : m_clock(clock),
      m_pump(std::move(pump)),
      m_link(std::make_unique<CKoraComm>(clock, std::move(port)))
{
}

CDeviceProgrammer::~CDeviceProgrammer()
{
    releaseLink();
}

void CDeviceProgrammer::setDocument(platform::CDocumentBase* document)
{
    if (m_link) {
        m_document = dynamic_cast<ICommandSource*>(document);
    }
}

int CDeviceProgrammer::openPort(const std::string& name)
{
    m_lineRate = 0;  // a port opens at the driver's rate
    return m_link ? m_link->open(name) : 0;
}

int CDeviceProgrammer::configurePort(int baudRate)
{
    if (!m_link) {
        return 0;
    }
    const int line = setLineState(baudRate, 8, 0, 0);
    const int timeout = setReadTimeout(programmer_steps::kSequenceReadTimeoutMs);
    return line && timeout ? 1 : 0;
}

int CDeviceProgrammer::setLineState(int baudRate, int byteSize, int parity, int stopBits)
{
    if (!m_link || baudRate <= 0) {
        return 0;
    }
    const CSerialCommState state(
        static_cast<std::uint32_t>(baudRate), static_cast<std::uint8_t>(byteSize),
        static_cast<std::uint8_t>(parity), static_cast<std::uint8_t>(stopBits));
    const int set = m_link->setState(state);
    if (set) {
        m_lineRate = state.m_baudRate;
    }
    return set;
}

int CDeviceProgrammer::setReadTimeout(unsigned milliseconds)
{
    return m_link ? m_link->setTimeout(milliseconds) : 0;
}

int CDeviceProgrammer::startListening(int userValue, unsigned threshold)
{
    return m_link ? m_link->startReader({}, userValue, threshold) : 0;
}

int CDeviceProgrammer::stopListening()
{
    return m_link ? m_link->stopReader() : 0;
}

int CDeviceProgrammer::purgeInput(int ignored)
{
    if (m_link) {
        m_link->purge(ignored);
    }
    return 0;
}

int CDeviceProgrammer::hasTimedOut()
{
    return m_link ? m_link->timedOut() : 0;
}

int CDeviceProgrammer::closePort()
{
    if (!m_link) {
        return 0;
    }
    m_link->stopReader();
    return m_link->close();
}

int CDeviceProgrammer::shutdown()
{
    if (!m_link) {
        return 1;
    }
    const int closed = closePort();
    releaseLink();
    return closed;
}

void CDeviceProgrammer::releaseLink()
{
    if (!m_link) {
        return;
    }
    m_link->stopReader();
    m_document = nullptr;
    m_link.reset();  // its destructor closes the port
}

std::string CDeviceProgrammer::lastError() const
{
    return m_link ? m_link->lastError()
                  : std::string("the link to the instrument has been released");
}

void CDeviceProgrammer::pump()
{
    if (m_pump) {
        m_pump();
    }
}

template <class After>
void CDeviceProgrammer::checkPause(std::uint32_t startMs, std::uint32_t pauseMs,
                                   std::size_t bytesBefore, const After& after)
{
    const std::uint32_t tookMs = m_clock.tickCount() - startMs;
    // The pause counts from the end of the bytes on the line (see
    // pauseAfterWrite): their line time belongs to its length.
    const auto lineMs = static_cast<std::uint32_t>(
        (platform::lineMicroseconds(bytesBefore, m_lineRate) + 999) / 1000);
    if (!m_link || tookMs <= pauseMs + lineMs + programmer_steps::kHeldUpToleranceMs) {
        return;
    }
    throw CMessageError(messages::IDS_HELD_UP, "the " + std::to_string(pauseMs) +
                                                   " ms pause after " + after() + " lasted " +
                                                   std::to_string(tookMs) + " ms");
}

DataBlock* CDeviceProgrammer::command(int id)
{
    return m_document ? m_document->getCommand(id) : nullptr;
}

bool CDeviceProgrammer::sendCommand(int id, int delayMs)
{
    if (!m_link) {
        return false;
    }
    const DataBlock* block = command(id);
    if (!block || !block->data) {
        return true;
    }
    try {
        return sendBytes(block->data.get(), *block, delayMs);
    } catch (const CMessageError& e) {
        throw CMessageError(e.id(), "command " + std::to_string(id) + ": " + e.what());
    }
}

bool CDeviceProgrammer::sendBytes(const std::uint8_t* data, const DataBlock& block, int delayMs)
{
    if (!m_link) {
        return false;
    }
    if (!data || block.length <= 0) {
        return true;
    }
    // A copy: the pump may close the document that holds the bytes.
    const std::vector<std::uint8_t> bytes(data, data + block.length);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!m_link) {
            return false;  // released by the pump: the sequence ends here
        }
        if (m_link->write(&bytes[i], 1) != 1) {
            throw CMessageError(messages::IDS_WRITE_INCONSISTENT,
                                "byte " + std::to_string(i + 1) + " of " +
                                    std::to_string(bytes.size()) + " (" + hexByte(bytes[i]) +
                                    ") not written: " + m_link->lastError());
        }
        const std::uint32_t pauseMs = delayMs > 0 ? static_cast<std::uint32_t>(delayMs) : 0;
        const std::uint32_t start = m_clock.tickCount();
        if (pauseMs > 0) {
            m_link->pauseAfterWrite(pauseMs);
        }
        pump();
        // Once the last byte of the transfer is out the instrument has it
        // all: a longer wait for its last pause harms nothing.
        if (m_closingLastCommand && i + 1 == bytes.size()) {
            continue;
        }
        checkPause(start, pauseMs, 1, [&] {
            return "byte " + std::to_string(i + 1) + " of " + std::to_string(bytes.size()) + " (" +
                   hexByte(bytes[i]) + ")";
        });
    }
    return true;
}

void CDeviceProgrammer::connect()
{
    using namespace programmer_steps;
    if (!m_link) {
        return;
    }
    setReadTimeout(kSequenceReadTimeoutMs);
    const std::uint32_t settleStart = m_clock.tickCount();
    m_clock.sleep(kSettleMs);
    checkPause(settleStart, kSettleMs, 0, [] { return std::string("the port's set-up"); });
    AnswerWindow window;
    for (const Step& step : kWakeUp) {
        if (&step == &kWakeUp[std::size(kWakeUp) - 1]) {
            window.startMs = m_clock.tickCount();
            window.lengthMs = step.pauseMs;
        }
        sendCommand(step.commandId, static_cast<int>(step.pauseMs));
    }
    if (!m_link) {
        return;
    }
    // No further wait and no second try: the answer must have been handled
    // within the pause after the last wake-up byte.
    if (!m_link->acknowledged()) {
        const std::string seen =
            describeMissingAnswer(m_link->readings(), m_link->readingCount(), m_link->queuedBytes(),
                                  m_link->readerRunning(), window);
        throw CMessageError(messages::IDS_CANNOT_CONNECT,
                            "no answer " + hexByte(CKoraComm::kAnswerByte) +
                                " from the boot loader on " + m_link->devicePath() +
                                " after the wake-up commands: " + seen);
    }
    for (const Step& step : kPrepare) {
        sendCommand(step.commandId, static_cast<int>(step.pauseMs));
    }
}

std::vector<std::uint8_t> CDeviceProgrammer::buildPagePacket(const DataBlock& page)
{
    const DataBlock* header = command(programmer_steps::kPageHeader);
    if (!header || !header->data || header->length <= 0 || page.length < 0 ||
        page.addressLength < 0 || (page.length > 0 && !page.data) ||
        (page.addressLength > 0 && !page.address)) {
        return {};
    }
    std::vector<std::uint8_t> packet;
    try {
        packet.reserve(static_cast<std::size_t>(header->length) + page.addressLength + page.length);
    } catch (const std::bad_alloc&) {
        return {};
    }
    packet.insert(packet.end(), header->data.get(), header->data.get() + header->length);
    packet.insert(packet.end(), page.address.get(), page.address.get() + page.addressLength);
    packet.insert(packet.end(), page.data.get(), page.data.get() + page.length);
    return packet;
}

int CDeviceProgrammer::writePage(const DataBlock& page)
{
    using namespace programmer_steps;
    if (!m_link) {
        return 0;
    }
    m_packetWritten = 0;
    std::vector<std::uint8_t> packet = buildPagePacket(page);
    if (packet.empty()) {
        throw CMessageError(
            messages::IDS_CANNOT_CREATE_PAGE_BUFFER,
            m_document ? "the page or the page command is malformed" : "no command set loaded");
    }
    setReadTimeout(kPageReadTimeoutMs);
    const unsigned written = m_link->write(packet.data(), static_cast<unsigned>(packet.size()));
    if (written != packet.size()) {
        const std::string where = page.addressLength >= 2 ? " for " + pageName(page) : "";
        throw CMessageError(messages::IDS_WRITE_INCONSISTENT,
                            "wrote " + std::to_string(written) + " of " +
                                std::to_string(packet.size()) + " packet bytes" + where + ": " +
                                m_link->lastError());
    }
    m_packetWritten = static_cast<int>(written);
    packet = {};
    const std::uint32_t start = m_clock.tickCount();
    pump();
    if (!m_link) {
        return static_cast<int>(written);
    }
    m_link->pauseAfterWrite(kAfterPacketMs);
    checkPause(start, kAfterPacketMs, written, [&] { return "the packet of " + pageName(page); });
    try {
        sendCommand(kPageEnd.commandId, static_cast<int>(kPageEnd.pauseMs));
    } catch (const CMessageError& e) {
        throw CMessageError(e.id(), pageName(page) + ": " + e.what());
    }
    return static_cast<int>(written);
}

bool CDeviceProgrammer::finish()
{
    using namespace programmer_steps;
    if (!m_link) {
        return false;
    }
    setReadTimeout(kSequenceReadTimeoutMs);
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_closingLastCommand};  // also when a command throws
    bool whole = true;
    for (const Step& step : kFinish) {
        m_closingLastCommand = &step == &kFinish[std::size(kFinish) - 1];
        whole = sendCommand(step.commandId, static_cast<int>(step.pauseMs)) && whole;
    }
    return whole;
}

}  // namespace protocol
