// The real programmer against the simulated instrument on virtual time: the
// simulator stamps every byte with the exact virtual time the host's pause
// begins, so every pause of a whole upload is checked with no tolerance at
// all, in a few milliseconds of real time.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "app/CTarnelDoc.h"
#include "firmware/CRecordDispatcher.h"
#include "platform/VirtualClock.h"
#include "protocol/CDeviceProgrammer.h"
#include "protocol/CMessageError.h"
#include "sim/CInstrumentSim.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/WaitUntil.h"

using app::CTarnelDoc;
using firmware::DataBlock;
using protocol::CDeviceProgrammer;
using protocol::CMessageError;

namespace {

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const auto& t : texts) {
        all += t + "\n";
    }
    return all;
}

// Three pages at 0x0100..0x0102, distinct data.
std::vector<testsupport::Segment> threePages()
{
    testsupport::Segment segment{0x010000, {}};
    for (int i = 0; i < 3 * 256; ++i) {
        segment.bytes.push_back(static_cast<std::uint8_t>(i * 31 + 7));
    }
    return {segment};
}

class ProgrammerOnVirtualClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFile(m_dir.file("fw.mot"), testsupport::writeS2Records(threePages()));
        m_doc.OnOpenDocument(m_dir.file("fw.mot"));
        ASSERT_TRUE(m_doc.m_image);
        ASSERT_EQ(m_doc.m_image->blockCount(2), 3);
    }

    // Runs an upload as the tool does, with the simulator behind the clock.
    // Returns the id raised, 0 when none.
    int upload(sim::SimOptions options)
    {
        options.toleranceMs = 0;
        m_sim = std::make_unique<sim::CInstrumentSim>(m_clock, options);
        CDeviceProgrammer programmer(m_clock);
        programmer.setDocument(&m_doc);
        std::atomic<std::size_t> answerBytesRead{0};
        const auto host = std::this_thread::get_id();

        // Before time moves the simulator takes what was written. When it
        // has answered, the host's sleep also waits (in real time) for the
        // link's reader to take the answer, as a real line would allow
        // within the pause; the reader's own pauses are not held up.
        m_clock.setSleepHook([&](std::uint32_t ms) {
            m_sim->drain(ms);
            if (std::this_thread::get_id() != host) {
                return;
            }
            auto link = programmer.link();
            if (!link) {
                return;
            }
            constexpr std::chrono::microseconds kEvery(200);
            testsupport::waitUntil([&] { return answerBytesRead >= m_sim->bytesSent(); },
                                   std::chrono::seconds(2), kEvery);
            // The byte has been read; its handler pauses before it sets the flag.
            testsupport::waitUntil([&] { return m_sim->bytesSent() == 0 || link->acknowledged(); },
                                   std::chrono::milliseconds(20), kEvery);
        });

        EXPECT_EQ(programmer.openPort(m_sim->slavePath()), 1) << programmer.lastError();
        programmer.link()->setTraceHook([&](bool sent, const std::uint8_t*, std::size_t count) {
            if (!sent) {
                answerBytesRead += count;
            }
        });
        EXPECT_EQ(programmer.configurePort(19200), 1) << programmer.lastError();
        programmer.startListening(0xB0, 1);
        int raised = 0;
        try {
            programmer.connect();
            for (int i = 0; const DataBlock* page = m_doc.m_image->getBlock(2, i); ++i) {
                programmer.writePage(*page);
            }
            programmer.finish();
        } catch (const CMessageError& e) {
            raised = e.id();
        }
        programmer.stopListening();
        if (raised == 0) {
            programmer.configurePort(9600);
        }
        programmer.closePort();
        m_sim->drain();  // sees the host's close at the virtual time it happened
        m_clock.setSleepHook(nullptr);
        return raised;
    }

    testsupport::TempDir m_dir;
    CTarnelDoc m_doc{testsupport::failingBoxes()};
    platform::CVirtualClock m_clock{100000};
    std::unique_ptr<sim::CInstrumentSim> m_sim;
};

TEST_F(ProgrammerOnVirtualClock, WholeUploadKeepsEveryPauseExactlyAndDeliversThePages)
{
    ASSERT_EQ(upload({}), 0);
    EXPECT_TRUE(m_sim->finished());
    auto report = m_sim->report();
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
    EXPECT_EQ(report.lineSpeeds, std::vector<unsigned>{19200});
    ASSERT_EQ(report.pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const DataBlock& page = *m_doc.m_image->getBlock(2, i);
        EXPECT_EQ(report.pages[i].page, 0x0100 + i);
        EXPECT_EQ(report.pages[i].data,
                  std::vector<std::uint8_t>(page.data.get(), page.data.get() + page.length));
    }
}

TEST_F(ProgrammerOnVirtualClock, SilentInstrumentGetsTheWakeUpOnlyAndTheRunStopsWith103)
{
    sim::SimOptions options;
    options.silent = true;
    EXPECT_EQ(upload(options), 103);
    auto report = m_sim->report();
    EXPECT_EQ(report.bytes, 20u);
    EXPECT_FALSE(report.completed);
    EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
}

TEST_F(ProgrammerOnVirtualClock, WrongAnswerIsNoAnswer)
{
    sim::SimOptions options;
    options.answer = 0xB1;
    EXPECT_EQ(upload(options), 103);
    EXPECT_EQ(m_sim->report().bytes, 20u);
}

TEST_F(ProgrammerOnVirtualClock, LineGoneMidTransferStopsAtTheNextWrite)
{
    sim::SimOptions options;
    options.hangupAfterPages = 1;
    EXPECT_EQ(upload(options), 112);
    auto report = m_sim->report();
    EXPECT_EQ(report.pages.size(), 1u);
    EXPECT_FALSE(report.completed);
}

}  // namespace
