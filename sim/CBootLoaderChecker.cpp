#include "sim/CBootLoaderChecker.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/TextFormat.h"

namespace sim {

using platform::hexByte;

namespace {

// The connect sequence: each byte and the pause the host keeps after it.
struct Step {
    std::uint8_t byte;
    std::uint32_t pauseMs;
};

constexpr std::array<Step, 40> kConnect = [] {
    std::array<Step, 40> steps{};
    std::size_t i = 0;
    auto add = [&](std::uint8_t b, std::uint32_t ms) { steps[i++] = {b, ms}; };
    add(0xB1, 50);
    add(0xB1, 50);
    add(0x00, 50);
    for (int k = 0; k < 16; ++k) {
        add(0x00, 50);
    }
    add(0xFB, 100);  // the wake-up is complete: the boot loader answers
    add(0x70, 15);
    for (std::uint8_t b :
         {0xF5, 0xDF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) {
        add(b, 100);
    }
    add(0x70, 100);
    add(0x75, 100);
    add(0xA7, 1000);
    add(0xD0, 1000);
    add(0x70, 15);
    add(0xFD, 1000);
    add(0x50, 50);
    return steps;
}();
constexpr std::size_t kWakeBytes = 20;

constexpr std::uint8_t kPageCommand = 0x41;
constexpr std::uint8_t kEndCommand = 0x70;
constexpr std::uint8_t kFinishCommand = 0xFD;
constexpr std::uint32_t kPagePauseMs = 140;  // after the packet, before its 0x70
constexpr std::uint32_t kAfterPageMs = 50;   // after that 0x70
constexpr std::uint32_t kFinishEndMs = 15;   // after the closing 0x70
constexpr std::uint32_t kFinishFdMs = 1000;  // after the closing 0xFD

// No read of the simulator's thread is taken to be later than this.
constexpr std::int64_t kMaxLateReadMs = 200;
// Room carried across a further pause that was kept fades by this much.
constexpr std::int64_t kRoomFadeMs = 1;

std::string pageName(int page)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", page);
    return "page " + std::string(text);
}

}  // namespace

CBootLoaderChecker::CBootLoaderChecker(std::uint32_t toleranceMs, std::uint32_t patienceMs)
    : m_toleranceMs(toleranceMs), m_patienceMs(patienceMs)
{
}

bool CBootLoaderChecker::connected() const
{
    return m_step == kConnect.size();
}

void CBootLoaderChecker::addViolation(std::string text)
{
    m_report.violations.push_back(std::move(text));
}

void CBootLoaderChecker::expectPause(std::uint32_t ms, std::string after)
{
    m_pauseMs = ms;
    m_pauseAfter = std::move(after);
}

// Which short gaps are late reads. Only arrival times are seen, so the rule
// is: a byte counts as read on time unless the arrivals leave room for it to
// have been read late, and a gap that falls short of its pause is excused as
// far as that room goes. The room of a byte is how much the gap before it
// was longer than its pause, plus the room of the byte before that (a chain
// of late reads: a stall that queued several bytes, or reads late one after
// the other); a gap that falls short uses it up. So a short gap passes when
// the time since some earlier byte covers every pause owed since then: the
// long gap and the short one after it, or the gap before a page packet, the
// packet and the pause after it. The room never exceeds kMaxLateReadMs, and
// fades by kRoomFadeMs across each pause that was kept: a late read shows as
// one long gap and the short ones right after it, not as a lateness that
// lasts, and the host's own oversleeps, real pause time of a fraction of a
// millisecond each, must not add up over a long session into an excuse.
// A host that stretches a pause and cuts the next one by no more looks
// exactly like a late read and passes; a cut after pauses that were kept,
// or deeper than the stretch before it, is reported.
void CBootLoaderChecker::checkPause(std::uint64_t atUs)
{
    if (!m_haveLast) {
        m_roomMs = 0;  // nothing before the first byte can show room
        return;
    }
    // Whole milliseconds, to the nearest: the pauses owed are whole too.
    const auto gapUs = static_cast<std::int64_t>(atUs - m_lastAtUs);
    const std::int64_t gap = (gapUs >= 0 ? gapUs + 500 : gapUs - 500) / 1000;
    const std::int64_t pause = m_pauseMs;
    const std::int64_t room = m_roomMs;
    auto& tightest = m_report.tightest;
    const double gapExactMs = static_cast<double>(gapUs) / 1000.0;
    if (pause > 0 &&
        (tightest.after.empty() || gapExactMs - pause < tightest.gapMs - tightest.pauseMs)) {
        tightest = {m_pauseAfter, m_pauseMs, gapExactMs};
    }
    const std::int64_t left = room + gap - pause;
    if (m_patienceMs != 0 && gap > pause + m_patienceMs) {
        addViolation("gave up: the pause after " + m_pauseAfter + " was " + std::to_string(gap) +
                     " ms, " + std::to_string(pause) + " ms expected");
    }
    if (left + m_toleranceMs < 0) {
        addViolation("pause after " + m_pauseAfter + " was " + std::to_string(gap) +
                     " ms, at least " + std::to_string(pause) + " ms expected");
        m_roomMs = 0;
        return;
    }
    std::int64_t next = 0;
    if (gap < pause) {
        next = std::max<std::int64_t>(left, 0);
    } else if (pause == 0) {
        next = left;  // the bytes of one write: one read, late or not
    } else {
        next = std::max<std::int64_t>(room - kRoomFadeMs, 0) + (gap - pause);
    }
    m_roomMs = static_cast<std::uint32_t>(std::min(next, kMaxLateReadMs));
}

void CBootLoaderChecker::outOfOrder(std::uint8_t byte, const std::string& expected)
{
    addViolation("byte " + std::to_string(m_bytes) + " is " + hexByte(byte) + ", expected " +
                 expected + "; the rest of the session is not interpreted");
    m_phase = Phase::Lost;
}

void CBootLoaderChecker::receiveOnLine(std::uint8_t byte, std::uint64_t startUs,
                                       std::uint64_t endUs)
{
    ++m_bytes;
    m_report.bytes = m_bytes;
    if (m_phase == Phase::Lost || m_phase == Phase::Done) {
        if (m_ignored++ == 0 && m_phase == Phase::Done) {
            addViolation("byte " + std::to_string(m_bytes) + " (" + hexByte(byte) +
                         ") arrived after the closing sequence");
        }
        return;
    }
    if (!m_haveLast) {
        m_firstAtUs = startUs;
    }
    checkPause(startUs);
    m_haveLast = true;
    m_lastAtUs = endUs;
    switch (m_phase) {
        case Phase::Connect:
            onConnectByte(byte);
            break;
        case Phase::BetweenPages:
            onBetweenPages(byte);
            break;
        case Phase::PageAddress:
        case Phase::PageData:
        case Phase::PageTrailer:
            onPageByte(byte);
            break;
        case Phase::FinishFd:
            if (byte != kFinishCommand) {
                outOfOrder(byte, hexByte(kFinishCommand) + " (closing sequence)");
                return;
            }
            m_phase = Phase::Done;
            m_report.completed = true;
            expectPause(kFinishFdMs, "the closing " + hexByte(kFinishCommand));
            break;
        case Phase::Done:
        case Phase::Lost:
            break;
    }
}

void CBootLoaderChecker::onConnectByte(std::uint8_t byte)
{
    const Step& step = kConnect[m_step];
    std::string name =
        "connect byte " + std::to_string(m_step + 1) + " (" + hexByte(step.byte) + ")";
    if (byte != step.byte) {
        outOfOrder(byte, hexByte(step.byte) + " (connect byte " + std::to_string(m_step + 1) + ")");
        return;
    }
    ++m_step;
    if (m_step == kWakeBytes) {
        m_woken = true;
    }
    if (m_step == kConnect.size()) {
        m_phase = Phase::BetweenPages;
    }
    expectPause(step.pauseMs, name);
}

void CBootLoaderChecker::onBetweenPages(std::uint8_t byte)
{
    if (byte == kPageCommand) {
        m_page = ReceivedPage{};
        m_page.data.reserve(kPageSize);
        m_addressBytes = 0;
        m_phase = Phase::PageAddress;
        expectPause(0, {});
    } else if (byte == kEndCommand) {
        m_phase = Phase::FinishFd;
        expectPause(kFinishEndMs, "the closing " + hexByte(kEndCommand));
    } else {
        outOfOrder(byte, hexByte(kPageCommand) + " (page packet) or " + hexByte(kEndCommand) +
                             " (closing sequence)");
    }
}

void CBootLoaderChecker::onPageByte(std::uint8_t byte)
{
    switch (m_phase) {
        case Phase::PageAddress:
            m_page.page |= byte << (8 * m_addressBytes);
            if (++m_addressBytes == 2) {
                m_phase = Phase::PageData;
            }
            break;
        case Phase::PageData:
            m_page.data.push_back(byte);
            if (m_page.data.size() == kPageSize) {
                m_phase = Phase::PageTrailer;
                expectPause(kPagePauseMs, "the data of " + pageName(m_page.page));
            }
            break;
        case Phase::PageTrailer:
            if (byte != kEndCommand) {
                outOfOrder(byte,
                           hexByte(kEndCommand) + " after the data of " + pageName(m_page.page));
                return;
            }
            m_report.pages.push_back(std::move(m_page));
            m_page = ReceivedPage{};
            m_phase = Phase::BetweenPages;
            expectPause(kAfterPageMs, "the " + hexByte(kEndCommand) + " that ends " +
                                          pageName(m_report.pages.back().page));
            break;
        default:
            break;
    }
}

void CBootLoaderChecker::lineClosedAt(std::uint64_t atUs, bool hostClosed)
{
    if (m_haveLast) {
        m_report.sessionMs = static_cast<double>(atUs - m_firstAtUs) / 1000.0;
    }
    if (m_phase == Phase::Done && hostClosed) {
        checkPause(atUs);
    }
    if (m_phase == Phase::PageAddress || m_phase == Phase::PageData) {
        addViolation("the line closed inside the packet of " + pageName(m_page.page) + " after " +
                     std::to_string(m_page.data.size()) + " of " + std::to_string(kPageSize) +
                     " data bytes");
    }
    if (m_phase == Phase::Lost && m_ignored > 0) {
        addViolation(std::to_string(m_ignored) + " further bytes were not interpreted");
    }
}

}  // namespace sim
