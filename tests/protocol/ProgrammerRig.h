#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

#include "firmware/DataBlock.h"
#include "platform/CDocumentBase.h"
#include "platform/CMemoryPort.h"
#include "platform/VirtualClock.h"
#include "protocol/CChipCommand.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/ICommandSource.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WaitUntil.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The boot-loader command set as a document holds it, optionally without
// some commands.
class CCommandSet : public platform::CDocumentBase, public protocol::ICommandSource {
public:
    explicit CCommandSet(const std::set<int>& omit = {})
    {
        for (int id = protocol::CChipCommand::kFirstId; id <= protocol::CChipCommand::kLastId;
             ++id) {
            std::unique_ptr<firmware::DataBlock> block;
            if (!omit.count(id) && protocol::CChipCommand::copyCommand(id, block)) {
                m_commands[id] = std::move(block);
            }
        }
    }
    firmware::DataBlock* getCommand(int id) override
    {
        const auto it = m_commands.find(id);
        return it == m_commands.end() ? nullptr : it->second.get();
    }

private:
    std::map<int, std::unique_ptr<firmware::DataBlock>> m_commands;
};

// What reached the line before a pause, and the pause.
struct LineSegment {
    Bytes bytes;
    std::uint32_t pauseMs;
    bool operator==(const LineSegment&) const = default;
};
inline void PrintTo(const LineSegment& s, std::ostream* os)
{
    *os << "{";
    for (std::uint8_t b : s.bytes) {
        static const char* digits = "0123456789ABCDEF";
        *os << ' ' << digits[b >> 4] << digits[b & 15];
    }
    *os << " | " << s.pauseMs << " ms}";
}

// Bytes the far end sends: at the programmer's first pause once
// `afterBytes` have reached it, or, when `inReaderPause` is k > 0, as the
// link's reader begins its k-th pause (bytes that come while the handler
// waits after the byte before).
struct Arrival {
    Bytes bytes;
    std::size_t afterBytes = 0;
    std::size_t inReaderPause = 0;
};

// A programmer on virtual time talking over an in-memory line to a
// scripted far end. At every pause the programmer's thread makes, the rig
// takes what reached the far end since the previous pause, so the record
// shows every byte and every pause in order. Once `answerAfter` bytes have
// arrived the far end sends `answer`; `arrivals` send more at their times.
// Each pause of the programmer lasts until the link's reader has handled
// what came (up to and including a 0xB0), as a boot loader answering within
// the pause would; a reader that does not (within seconds of real time)
// is recorded as fallen behind. After `hangUpAfter` bytes the far end goes
// away.
class CProgrammerRig {
public:
    // The path the programmer opens the line by.
    static constexpr const char* kPortPath = kMemoryPortPath;

    CProgrammerRig()
    {
        m_clock.setSleepHook([this](std::uint32_t ms) { onPause(ms); });
    }
    ~CProgrammerRig()
    {
        m_far.hangUp();  // a write held up by a failing test gives up
        m_programmer.shutdown();
    }

    // Opens, sets 19200 and starts listening, as an upload run does.
    bool open(platform::CDocumentBase* document)
    {
        prepare(document);
        return m_programmer.openPort(kPortPath) && m_programmer.configurePort(19200) &&
               m_programmer.startListening(0xB0, 1);
    }
    // Only the document and the trace: for a run that opens the port itself.
    void prepare(platform::CDocumentBase* document)
    {
        m_programmer.setDocument(document);
        m_programmer.link()->setTraceHook(
            [this](bool sent, const std::uint8_t* bytes, std::size_t n) {
                if (!sent) {
                    std::lock_guard lock(m_mutex);
                    m_readByLink.insert(m_readByLink.end(), bytes, bytes + n);
                }
            });
    }

    // Pauses of the programmer's own thread (not the link's reader).
    std::vector<std::uint32_t> pauses() const { return m_clock.pausesOf(m_thread); }
    std::vector<std::uint32_t> readerPauses() const
    {
        std::vector<std::uint32_t> out;
        for (const auto& p : m_clock.pauses()) {
            if (p.thread != m_thread) {
                out.push_back(p.ms);
            }
        }
        return out;
    }
    Bytes readByLink() const
    {
        std::lock_guard lock(m_mutex);
        return m_readByLink;
    }
    // Every byte that reached the far end, also those after the last pause.
    Bytes allReceived()
    {
        const Bytes more = collect();
        m_tail.insert(m_tail.end(), more.begin(), more.end());
        Bytes all;
        for (const LineSegment& s : m_segments) {
            all.insert(all.end(), s.bytes.begin(), s.bytes.end());
        }
        all.insert(all.end(), m_tail.begin(), m_tail.end());
        return all;
    }
    std::size_t receivedCount() const { return m_received; }
    // A pause ended with bytes the reader had not handled.
    bool readerFellBehind() const { return m_fellBehind; }

    platform::CVirtualClock m_clock;
    platform::CMemoryFarEnd m_far{m_clock, kPortPath};
    std::atomic<int> m_pumps{0};
    std::function<void()> m_onPump;
    protocol::CDeviceProgrammer m_programmer{m_clock,
                                             [this] {
                                                 ++m_pumps;
                                                 if (m_onPump) {
                                                     m_onPump();
                                                 }
                                             },
                                             m_far.makePort()};
    std::vector<LineSegment> m_segments;
    Bytes m_answer;
    std::size_t m_answerAfter = 20;
    std::vector<Arrival> m_arrivals;
    std::size_t m_hangUpAfter = SIZE_MAX;

private:
    // Takes the bytes that reached the far end.
    Bytes collect()
    {
        Bytes got = m_far.receive();
        m_received += got.size();
        return got;
    }

    void onPause(std::uint32_t ms)
    {
        if (std::this_thread::get_id() != m_thread) {
            onReaderPause();
            return;
        }
        Bytes got = collect();
        got.insert(got.begin(), m_tail.begin(), m_tail.end());
        m_tail.clear();
        m_segments.push_back({std::move(got), ms});
        bool sent = false;
        if (!m_answered && !m_answer.empty() && m_received >= m_answerAfter) {
            m_answered = true;
            farEndSends(m_answer);
            sent = true;
        }
        m_hostFired.resize(m_arrivals.size());
        for (std::size_t i = 0; i < m_arrivals.size(); ++i) {
            const Arrival& a = m_arrivals[i];
            if (!m_hostFired[i] && a.inReaderPause == 0 && m_received >= a.afterBytes) {
                m_hostFired[i] = true;
                farEndSends(a.bytes);
                sent = true;
            }
        }
        if (sent || !m_fellBehind) {
            awaitHandled();
        }
        if (m_received >= m_hangUpAfter) {
            m_far.hangUp();
        }
    }

    // On the reader's thread, before its pause moves the time: bytes due in
    // this pause are sent (and so queued) before it ends.
    void onReaderPause()
    {
        const std::size_t pause = ++m_readerPausesBegun;
        for (const Arrival& a : m_arrivals) {
            if (a.inReaderPause == pause) {
                farEndSends(a.bytes);
            }
        }
    }

    void farEndSends(const Bytes& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_sentByFarEnd.insert(m_sentByFarEnd.end(), bytes.begin(), bytes.end());
        m_far.send(bytes);
    }

    // Until the reader has taken every byte sent so far up to the first
    // 0xB0 (and, for 0xB0, recorded it: the handler records the answer only
    // after its pause, so its pause alone does not show that).
    void awaitHandled()
    {
        transport::CKoraComm* link = m_programmer.link();
        if (!link) {
            return;
        }
        const bool handled = waitUntil(
            [&] {
                bool answer = false;
                const std::size_t due = bytesTheReaderTakes(answer);
                return link->acknowledged() ||
                       (!answer && readByLink().size() >= due && readerPauses().size() >= due);
            },
            std::chrono::seconds(2), std::chrono::microseconds(200));
        if (!handled) {
            m_fellBehind = true;
        }
    }
    // `answer`: a 0xB0 is among them.
    std::size_t bytesTheReaderTakes(bool& answer) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        answer = false;
        for (std::uint8_t b : m_sentByFarEnd) {
            ++n;
            if (b == 0xB0) {
                answer = true;
                break;
            }
        }
        return n;
    }

    std::thread::id m_thread = std::this_thread::get_id();
    std::size_t m_received = 0;
    Bytes m_tail;
    bool m_answered = false;
    std::vector<bool> m_hostFired;
    bool m_fellBehind = false;
    std::atomic<std::size_t> m_readerPausesBegun{0};
    mutable std::mutex m_mutex;  // guards what follows
    Bytes m_readByLink;
    Bytes m_sentByFarEnd;
};

}  // namespace testsupport
