#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "firmware/DataBlock.h"
#include "platform/CDocumentBase.h"
#include "platform/VirtualClock.h"
#include "protocol/CChipCommand.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/ICommandSource.h"
#include "tests/transport/PtyPair.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The boot-loader command set as a document holds it, optionally without
// some commands.
class CCommandSet : public platform::CDocumentBase, public ICommandSource {
public:
    explicit CCommandSet(const std::set<int>& omit = {})
    {
        for (int id = CChipCommand::kFirstId; id <= CChipCommand::kLastId; ++id) {
            std::unique_ptr<DataBlock> block;
            if (!omit.count(id) && CChipCommand::copyCommand(id, block)) {
                m_commands[id] = std::move(block);
            }
        }
    }
    DataBlock* getCommand(int id) override
    {
        const auto it = m_commands.find(id);
        return it == m_commands.end() ? nullptr : it->second.get();
    }

private:
    std::map<int, std::unique_ptr<DataBlock>> m_commands;
};

// What reached the line before a pause, and the pause.
struct LineSegment {
    Bytes bytes;
    std::uint32_t pauseMs;
    bool operator==(const LineSegment&) const = default;
};

// A programmer on virtual time talking over a real pseudo-terminal to a
// scripted far end. At every pause the programmer's thread makes, the rig
// takes what reached the far end since the previous pause, so the record
// shows every byte and every pause in order. Once `answerAfter` bytes have
// arrived the far end sends `answer` and waits until the link's reader has
// handled it, as a boot loader answering within the pause would. After
// `hangUpAfter` bytes the far end goes away.
class CProgrammerRig {
public:
    CProgrammerRig()
    {
        m_clock.setSleepHook([this](std::uint32_t ms) { onPause(ms); });
    }
    ~CProgrammerRig() { m_programmer.shutdown(); }

    // Opens, sets 19200 and starts listening, as an upload run does.
    bool open(platform::CDocumentBase* document)
    {
        m_programmer.setDocument(document);
        m_programmer.link()->setTraceHook([this](bool sent, const std::uint8_t* bytes, std::size_t n) {
            if (sent) {
                m_sent += n;
            } else {
                std::lock_guard lock(m_mutex);
                m_readByLink.insert(m_readByLink.end(), bytes, bytes + n);
            }
        });
        return m_programmer.openPort(m_pty.slavePath()) && m_programmer.configurePort(19200) &&
               m_programmer.startListening(0xB0, 1);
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

    CPtyPair m_pty;
    platform::CVirtualClock m_clock;
    std::atomic<int> m_pumps{0};
    std::function<void()> m_onPump;
    CDeviceProgrammer m_programmer{m_clock, [this] {
                                       ++m_pumps;
                                       if (m_onPump) {
                                           m_onPump();
                                       }
                                   }};
    std::vector<LineSegment> m_segments;
    Bytes m_answer;
    std::size_t m_answerAfter = 20;
    std::size_t m_hangUpAfter = SIZE_MAX;

private:
    // Takes the bytes the programmer reports written from the far end.
    Bytes collect()
    {
        const std::size_t expected = m_sent.load();
        Bytes got = expected > m_received ? m_pty.receive(expected - m_received) : Bytes{};
        m_received += got.size();
        return got;
    }

    void onPause(std::uint32_t ms)
    {
        if (std::this_thread::get_id() != m_thread) {
            return;  // the link's reader pausing after a byte
        }
        Bytes got = collect();
        got.insert(got.begin(), m_tail.begin(), m_tail.end());
        m_tail.clear();
        m_segments.push_back({std::move(got), ms});
        if (!m_answered && !m_answer.empty() && m_received >= m_answerAfter) {
            m_answered = true;
            m_pty.send(m_answer);
            awaitHandled();
        }
        if (m_received >= m_hangUpAfter) {
            m_pty.closeMaster();
        }
    }

    // Until the reader has taken the answer (and, for 0xB0, recorded it).
    void awaitHandled()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        CKoraComm* link = m_programmer.link();
        while (std::chrono::steady_clock::now() < deadline) {
            const bool consumed = readByLink().size() >= answerBytesTaken() && readerPauses().size() >= answerBytesTaken();
            if (link->acknowledged() || consumed) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::size_t answerBytesTaken() const
    {
        std::size_t n = 0;
        for (std::uint8_t b : m_answer) {
            ++n;
            if (b == 0xB0) {
                break;
            }
        }
        return n;
    }

    std::thread::id m_thread = std::this_thread::get_id();
    std::atomic<std::size_t> m_sent{0};
    std::size_t m_received = 0;
    Bytes m_tail;
    bool m_answered = false;
    mutable std::mutex m_mutex;
    Bytes m_readByLink;
};

}  // namespace testsupport
