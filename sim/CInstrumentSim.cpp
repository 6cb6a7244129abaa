#include "sim/CInstrumentSim.h"

#include <algorithm>
#include <vector>

#include "platform/LineTime.h"

namespace sim {
namespace {

// Garbage that a confused line might carry: anything but the real answer.
std::vector<std::uint8_t> noiseBytes(std::uint32_t count)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t state = 0x2545F491u;
    while (bytes.size() < count) {
        state = state * 1664525u + 1013904223u;
        auto b = static_cast<std::uint8_t>(state >> 24);
        if (b != 0xB0) {
            bytes.push_back(b);
        }
    }
    return bytes;
}

// An answer due this soon is waited for at once.
constexpr std::uint64_t kSpinUs = 2000;

}  // namespace

CInstrumentSim::CInstrumentSim(platform::CClock& clock, SimOptions options,
                               std::unique_ptr<ISimLine> line)
    : m_clock(clock),
      m_options(options),
      m_line(std::move(line)),
      m_checker(options.toleranceMs, options.patienceMs)
{
    m_checker.report().timing = options.wire ? "wire" : "arrival";
}

CInstrumentSim::~CInstrumentSim()
{
    join();
}

void CInstrumentSim::start()
{
    m_thread = std::thread([this] { run(); });
}

void CInstrumentSim::stop()
{
    m_line->wake();
}

void CInstrumentSim::join()
{
    if (m_thread.joinable()) {
        stop();
        m_thread.join();
    }
}

SimReport CInstrumentSim::report() const
{
    std::lock_guard lock(m_mutex);
    return m_checker.report();
}

void CInstrumentSim::run()
{
    while (!m_finished) {
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            timeout = msUntilAnswer();
        }
        const ISimLine::Wait woke = m_line->waitForHost(timeout);
        if (!drain()) {
            return;
        }
        if (woke == ISimLine::Wait::Woken) {
            close();
            return;
        }
    }
}

int CInstrumentSim::msUntilAnswer()
{
    if (!m_answerAtUs || m_answered) {
        return -1;
    }
    const auto left = static_cast<std::int64_t>(*m_answerAtUs - m_clock.microseconds());
    return static_cast<int>(std::clamp<std::int64_t>((left + 999) / 1000, 0, 1 << 30));
}

ISimLine::Read CInstrumentSim::readOnce()
{
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    const ISimLine::Read r = m_line->read(buffer, sizeof buffer, n);
    if (r == ISimLine::Read::More) {
        handle(buffer, n, m_clock.microseconds());
    }
    return r;
}

bool CInstrumentSim::drain(std::uint32_t comingMs)
{
    // One drain at a time, whole: on a virtual clock several threads sleep,
    // and bytes read by one must be handled before another reads more.
    std::lock_guard lock(m_mutex);
    if (m_finished) {
        return false;
    }
    for (;;) {
        const ISimLine::Read r = readOnce();
        if (m_finished) {
            return false;  // hung up while handling
        }
        if (r == ISimLine::Read::Closed) {
            endSession(true);
            return false;
        }
        if (r == ISimLine::Read::Empty) {
            break;
        }
        sendAnswerIfDue(comingMs);
    }
    sendAnswerIfDue(comingMs);
    return !m_finished;
}

void CInstrumentSim::handle(const std::uint8_t* bytes, std::size_t n, std::uint64_t arrivalUs)
{
    if (!m_hostSeen) {
        m_hostSeen = true;
        m_line->hostArrived();
    }
    noteLineSettings();
    // On the wire, bytes that arrive together leave it one after another,
    // each for its line time at the host's rate (none while it is unknown).
    const unsigned speed = m_options.wire ? m_line->speed() : 0;
    const std::uint64_t byteUs = speed ? platform::lineMicroseconds(1, speed) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t startUs = byteUs ? std::max(arrivalUs, m_wireFreeUs) : arrivalUs;
        const std::uint64_t endUs = startUs + byteUs;
        m_wireFreeUs = endUs;
        bool wasWoken = m_checker.woken();
        m_checker.receiveOnLine(bytes[i], startUs, endUs);
        if (!wasWoken && m_checker.woken() && !m_options.silent) {
            // The boot loader answers what it has seen: the whole byte.
            m_answerAtUs = endUs + std::uint64_t{m_options.answerDelayMs} * 1000u;
        }
        if (m_options.hangupAfterPages && m_checker.connected() &&
            m_checker.pageCount() == *m_options.hangupAfterPages) {
            // The adapter goes before the host can send another byte.
            m_checker.lineClosedAt(endUs, false);
            m_line->hangUp();
            m_finished = true;
            return;
        }
    }
}

void CInstrumentSim::noteLineSettings()
{
    unsigned speed = m_line->speed();
    std::string problem = m_line->settingsProblem();
    auto& speeds = m_checker.report().lineSpeeds;
    if (std::find(speeds.begin(), speeds.end(), speed) == speeds.end()) {
        speeds.push_back(speed);
    }
    std::size_t at = m_checker.bytesReceived() + 1;
    if (speed != m_lastSpeed && speed != 19200) {
        m_checker.addViolation("byte " + std::to_string(at) + " arrived at " +
                               std::to_string(speed) + " bit/s, 19200 expected");
    }
    if (problem != m_lastProblem && !problem.empty()) {
        m_checker.addViolation("byte " + std::to_string(at) +
                               " arrived with line settings: " + problem);
    }
    m_lastSpeed = speed;
    m_lastProblem = problem;
}

void CInstrumentSim::sendAnswerIfDue(std::uint32_t comingMs)
{
    if (!m_answerAtUs || m_answered || m_finished) {
        return;
    }
    const std::uint64_t now = m_clock.microseconds();
    if (now + std::uint64_t{comingMs} * 1000u < *m_answerAtUs) {
        // The last fraction of a byte's line time is waited out here rather
        // than in a second wake-up, which a busy machine can delay by tens
        // of milliseconds: the host's answer window is only 100 ms.
        if (!m_clock.followsRealTime() || *m_answerAtUs - now > kSpinUs) {
            return;
        }
        while (m_clock.microseconds() < *m_answerAtUs) {
        }
    }
    m_answered = true;
    std::vector<std::uint8_t> bytes = noiseBytes(m_options.noise);
    bytes.push_back(m_options.answer);
    const std::size_t sent = m_line->send(bytes.data(), bytes.size());
    m_bytesSent += sent;
    if (sent < bytes.size()) {
        m_checker.addViolation("the answer could not be sent: the host has closed the line");
    }
}

void CInstrumentSim::endSession(bool hostClosed)
{
    if (m_finished) {
        return;
    }
    m_checker.lineClosedAt(m_clock.microseconds(), hostClosed);
    m_line->hangUp();
    m_finished = true;
}

void CInstrumentSim::close()
{
    std::lock_guard lock(m_mutex);
    endSession(false);
}

}  // namespace sim
