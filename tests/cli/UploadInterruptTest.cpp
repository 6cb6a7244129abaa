// An interrupt during the pages, through the command line's upload routine
// into the simulator on the virtual clock: the run stops at the next byte,
// and every page whose packet went out is counted, no more and no less than
// the instrument received.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "cli/upload/UploadPort.h"
#include "platform/VirtualClock.h"
#include "protocol/CDeviceProgrammerSteps.h"
#include "sim/CInstrumentSim.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/PacedInstrument.h"
#include "tests/support/UploadEvents.h"

using cli::IUploadObserver;
using cli::PortResult;
using cli::UploadFailure;
using cli::uploadToPort;

namespace {

enum class Pause { AfterPacket, AfterPageEnd, InConnect };

struct InterruptCase {
    const char* name;
    Pause pause;  // the pause during which the interrupt comes
    int page;     // after the packet of this page (1-based)
    int pagesSent;
};
void PrintTo(const InterruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadInterrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(UploadInterrupt, CountsEveryPageWhosePacketWentOut)
{
    const InterruptCase& c = GetParam();
    testsupport::TempDir dir;
    const std::string file = dir.file("fw.mot");
    testsupport::writeFile(
        file, testsupport::writeS2Records({{0x010000, std::vector<std::uint8_t>(3 * 256, 0x5A)}}));

    platform::CVirtualClock clock;
    sim::CInstrumentSim instrument(clock, {});
    std::atomic<bool> interrupted{false};
    int packets = 0;
    bool afterPacket = false;
    bool firstPause = true;
    // After each of the host's pauses (which last until the link's reader
    // has handled the answer): is it the one the interrupt comes in?
    // Each pause also covers the line time of the write before it: 135 ms
    // for a packet, a millisecond of this clock for one byte.
    const testsupport::CPacedInstrument pacing(clock, instrument, [&](std::uint32_t ms) {
        const bool pageEnd = afterPacket && ms == protocol::programmer_steps::kPageEnd.pauseMs + 1;
        afterPacket = ms == protocol::programmer_steps::kAfterPacketMs + 135;
        packets += afterPacket;
        const bool hit = (c.pause == Pause::InConnect && firstPause) ||
                         (c.pause == Pause::AfterPacket && afterPacket && packets == c.page) ||
                         (c.pause == Pause::AfterPageEnd && pageEnd && packets == c.page);
        firstPause = false;
        if (hit) {
            interrupted = true;
        }
    });

    testsupport::CUploadEvents observer;
    const PortResult result =
        uploadToPort("sim", instrument.slavePath(), file, testsupport::readFile(file), observer,
                     nullptr, interrupted, clock);
    instrument.drain();
    instrument.close();
    const sim::SimReport report = instrument.report();

    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.exitCode(), 130);
    EXPECT_EQ(observer.failures, 1);
    EXPECT_EQ(observer.dones, 0);
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(report.pages.size(), static_cast<std::size_t>(c.pagesSent))
        << "the instrument's count";
    EXPECT_EQ(result.pagesSent, c.pagesSent);
    EXPECT_EQ(observer.lastDone, c.pagesSent) << "the last page reported";
    EXPECT_TRUE(report.violations.empty()) << report.violations.front();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, UploadInterrupt,
    ::testing::Values(InterruptCase{"InTheConnectSequence", Pause::InConnect, 0, 0},
                      InterruptCase{"AfterTheFirstPacket", Pause::AfterPacket, 1, 1},
                      InterruptCase{"AfterTheSecondPageEnd", Pause::AfterPageEnd, 2, 2},
                      InterruptCase{"AfterTheLastPageEnd", Pause::AfterPageEnd, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
