#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "sim/CBootLoaderChecker.h"
#include "sim/ISimLine.h"
#include "sim/SimOptions.h"

namespace sim {

// A simulated instrument at the far end of a line to the host (a
// pseudo-terminal, or an in-memory line where the system has none): behaves
// as its boot loader (answers the wake-up, takes the pages) and records what
// arrived and every breach of the protocol. Timestamps come from the clock
// it is given.
//
// Two ways to drive it:
//  - start()/run(): a thread (or the caller) waits for the host's bytes
//    until the host closes the port, the line is hung up or stop();
//  - drain(ms): handles what is queued right now, for a virtual clock whose
//    sleep hook calls it before time advances by ms, so timestamps are
//    exact; an answer that falls due within those ms goes out then.
class CInstrumentSim {
public:
    // On a pseudo-terminal of its own (systems that have them); throws
    // std::system_error.
    CInstrumentSim(platform::CClock& clock, SimOptions options);
    CInstrumentSim(platform::CClock& clock, SimOptions options, std::unique_ptr<ISimLine> line);
    ~CInstrumentSim();

    CInstrumentSim(const CInstrumentSim&) = delete;
    CInstrumentSim& operator=(const CInstrumentSim&) = delete;

    // What the host opens: the pseudo-terminal's slave (empty in memory).
    const std::string& slavePath() const { return m_line->hostPath(); }

    void start();
    void run();
    // Asks run() to handle what has arrived and return. Async-signal-safe
    // on a pseudo-terminal.
    void stop();
    // stop(), then waits for the thread started by start().
    void join();

    // Reads and handles every byte queued now, sends a due answer; true
    // while the session goes on.
    // `comingMs`: the clock moves on by this much before the next drain.
    bool drain(std::uint32_t comingMs = 0);
    // Ends the session without a hang-up from the host.
    void close();

    bool finished() const { return m_finished.load(); }
    // Bytes sent to the host so far (the noise and the answer).
    std::size_t bytesSent() const { return m_bytesSent.load(); }
    SimReport report() const;

private:
    // These run with m_mutex held.
    ISimLine::Read readOnce();
    void handle(const std::uint8_t* bytes, std::size_t n, std::uint64_t arrivalUs);
    void noteLineSettings();
    void sendAnswerIfDue(std::uint32_t comingMs);
    void endSession(bool hostClosed);
    int msUntilAnswer();

    platform::CClock& m_clock;
    SimOptions m_options;
    // Its reads, writes and settings under m_mutex; its wake-up from anywhere.
    std::unique_ptr<ISimLine> m_line;

    mutable std::mutex m_mutex;  // guards what follows; a drain holds it throughout
    CBootLoaderChecker m_checker;
    bool m_hostSeen = false;
    std::optional<std::uint64_t> m_answerAtUs;
    bool m_answered = false;
    unsigned m_lastSpeed = 0;
    std::string m_lastProblem;
    std::uint64_t m_wireFreeUs = 0;  // when the last byte has left the wire

    std::atomic<bool> m_finished{false};
    std::atomic<std::size_t> m_bytesSent{0};
    std::thread m_thread;
};

}  // namespace sim
