#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimReport.h"

namespace sim {

// The boot loader's view of the line: takes the bytes in the order and with
// the timestamps at which they arrive, follows the connect sequence, the page
// packets and the closing sequence, and notes every byte out of order and
// every pause shorter than the host must keep (less a tolerance for the
// scheduling of the reading thread). Pure: no I/O, no clock of its own.
//
// A timestamp is the time the byte was read, which on a busy machine can be
// later than the time it arrived. A late read makes the gap before the byte
// look long and the gap after it look short by the same amount; see
// checkPause for how such a short gap is told from a short pause.
class CBootLoaderChecker {
public:
    static constexpr std::size_t kPageSize = 256;

    // patienceMs: a pause longer than the host owes by more than this is
    // noted as the boot loader giving up (0: it waits for ever).
    explicit CBootLoaderChecker(std::uint32_t toleranceMs = 10, std::uint32_t patienceMs = 0);

    void receive(std::uint8_t byte, std::uint32_t atMs)
    {
        receiveOnLine(byte, std::uint64_t{atMs} * 1000u, std::uint64_t{atMs} * 1000u);
    }
    // A byte that was on the line from `startUs` to `endUs` (microseconds):
    // the pause before it runs from the end of the byte before.
    void receiveOnLine(std::uint8_t byte, std::uint64_t startUs, std::uint64_t endUs);
    // The host let go of the line (or the session ended) at this time.
    // hostClosed: the host closed its end, so the pause after the last byte
    // of the closing sequence can be checked.
    void lineClosed(std::uint32_t atMs, bool hostClosed)
    {
        lineClosedAt(std::uint64_t{atMs} * 1000u, hostClosed);
    }
    void lineClosedAt(std::uint64_t atUs, bool hostClosed);
    void addViolation(std::string text);

    // The four wake-up commands have arrived in order: time to answer.
    bool woken() const { return m_woken; }
    // The whole connect sequence has arrived.
    bool connected() const;
    std::size_t pageCount() const { return m_report.pages.size(); }
    bool completed() const { return m_phase == Phase::Done; }
    std::size_t bytesReceived() const { return m_bytes; }

    SimReport& report() { return m_report; }
    const SimReport& report() const { return m_report; }

private:
    enum class Phase {
        Connect,
        BetweenPages,
        PageAddress,
        PageData,
        PageTrailer,
        FinishFd,
        Done,
        Lost
    };

    void expectPause(std::uint32_t ms, std::string after);
    void checkPause(std::uint64_t atUs);
    void outOfOrder(std::uint8_t byte, const std::string& expected);
    void onConnectByte(std::uint8_t byte);
    void onBetweenPages(std::uint8_t byte);
    void onPageByte(std::uint8_t byte);

    std::uint32_t m_toleranceMs;
    std::uint32_t m_patienceMs;
    Phase m_phase = Phase::Connect;
    std::size_t m_step = 0;  // position in the connect sequence
    std::size_t m_bytes = 0;
    std::size_t m_ignored = 0;
    bool m_woken = false;

    bool m_haveLast = false;
    std::uint64_t m_lastAtUs = 0;  // when the last byte had left the line
    std::uint64_t m_firstAtUs = 0;
    std::uint32_t m_pauseMs = 0;  // the host owes this pause after the last byte
    std::string m_pauseAfter;     // what that last byte was, for the texts
    std::uint32_t m_roomMs = 0;   // how late the last byte may have been read

    ReceivedPage m_page;
    std::size_t m_addressBytes = 0;
    SimReport m_report;
};

}  // namespace sim
