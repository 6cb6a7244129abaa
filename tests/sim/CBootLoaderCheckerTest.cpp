#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "sim/CBootLoaderChecker.h"
#include "tests/sim/HostScript.h"

using sim::CBootLoaderChecker;
using namespace simtest;

namespace {

const std::vector<TestPage> kPages{makePage(0x0012), makePage(0x0013), makePage(0x1234)};

// Feeds arrivals; the line closes closeAfterMs after the last byte.
CBootLoaderChecker feed(const std::vector<Arrival>& bytes, std::uint32_t closeAfterMs = 1000)
{
    CBootLoaderChecker checker(5);
    for (const auto& a : bytes) {
        checker.receive(a.byte, a.atMs);
    }
    checker.lineClosed(bytes.empty() ? 0 : bytes.back().atMs + closeAfterMs, true);
    return checker;
}

TEST(CBootLoaderChecker, CorrectUploadGivesItsPagesAndNoViolation)
{
    auto checker = feed(arrivals(upload(kPages)));
    const auto& report = checker.report();
    EXPECT_TRUE(report.completed);
    EXPECT_TRUE(report.violations.empty()) << joined(report.violations);
    ASSERT_EQ(report.pages.size(), kPages.size());
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        EXPECT_EQ(report.pages[i].page, kPages[i].page);
        EXPECT_EQ(report.pages[i].data, kPages[i].data);
    }
}

TEST(CBootLoaderChecker, ConnectAndFinishWithoutPagesIsComplete)
{
    auto checker = feed(arrivals(upload({})));
    EXPECT_TRUE(checker.completed());
    EXPECT_TRUE(checker.report().violations.empty()) << joined(checker.report().violations);
    EXPECT_TRUE(checker.report().pages.empty());
}

TEST(CBootLoaderChecker, WakesOnTheTwentiethByteAndNotBefore)
{
    CBootLoaderChecker checker;
    auto bytes = arrivals(connectBytes());
    for (std::size_t i = 0; i < 19; ++i) {
        checker.receive(bytes[i].byte, bytes[i].atMs);
        EXPECT_FALSE(checker.woken()) << "after byte " << i + 1;
    }
    checker.receive(bytes[19].byte, bytes[19].atMs);
    EXPECT_TRUE(checker.woken());
    EXPECT_FALSE(checker.connected());
}

struct Fault {
    const char* name;
    std::function<void(std::vector<Arrival>&)> change;
    std::uint32_t closeAfterMs;
    const char* violation;  // part of the text expected; empty: none expected
    bool completed;
    bool woken;
};
void PrintTo(const Fault& c, std::ostream* os)
{
    *os << c.name;
}

// Shifts every arrival from index i on by delta ms.
void shift(std::vector<Arrival>& a, std::size_t i, int delta)
{
    for (; i < a.size(); ++i) {
        a[i].atMs += delta;
    }
}

// Bytes from..to-1 were read ms late (they arrived on time).
void readLate(std::vector<Arrival>& a, std::size_t from, std::size_t to, std::uint32_t ms)
{
    for (std::size_t i = from; i < to; ++i) {
        a[i].atMs += ms;
    }
}

// A stall: bytes from..to-1 stayed queued and were read together at atMs.
void readTogether(std::vector<Arrival>& a, std::size_t from, std::size_t to, std::uint32_t atMs)
{
    for (std::size_t i = from; i < to; ++i) {
        a[i].atMs = atMs;
    }
}

// The host oversleeps every pause it keeps by ms (the bytes of one write
// stay together).
// A boot loader with patience notes a pause held beyond it as giving up
// (it cannot tell the host); without patience, or within it, it waits.
TEST(CBootLoaderChecker, PatienceNotesAPauseHeldBeyondIt)
{
    const struct {
        std::uint32_t patienceMs;
        std::int32_t heldMs;
        const char* violation;
    } cases[] = {
        {2000, 3000,
         "gave up: the pause after the data of page 0x0012 was 3140 ms, 140 ms expected\n"},
        {2000, 1900, ""},
        {0, 60000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        auto bytes = arrivals(upload(kPages));
        shift(bytes, 40 + 259, c.heldMs);  // the 0x70 after the first packet
        CBootLoaderChecker checker(5, c.patienceMs);
        for (const auto& a : bytes) {
            checker.receive(a.byte, a.atMs);
        }
        checker.lineClosed(bytes.back().atMs + 1000, true);
        EXPECT_EQ(joined(checker.report().violations), c.violation);
        EXPECT_TRUE(checker.completed());
    }
}

void oversleepEveryPause(std::vector<Arrival>& a, std::uint32_t ms)
{
    std::uint32_t extra = 0;
    std::uint32_t previous = a[0].atMs;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i].atMs != previous) {
            extra += ms;
        }
        previous = a[i].atMs;
        a[i].atMs += extra;
    }
}

// Index of the first byte of the page packets (after the 40 connect bytes).
constexpr std::size_t kFirstPacket = 40;
constexpr std::size_t kPacketLength = 260;  // 41, 2 address bytes, 256 data, 70
constexpr std::size_t kByte24 = 23;         // connect byte 24 (0xFF), 100 ms after it
constexpr std::size_t kA7 = 35;             // connect byte 36 (0xA7), 1000 ms after it

class CBootLoaderCheckerFault : public ::testing::TestWithParam<Fault> {};

TEST_P(CBootLoaderCheckerFault, IsNoted)
{
    const Fault& fault = GetParam();
    auto bytes = arrivals(upload(kPages));
    fault.change(bytes);
    auto checker = feed(bytes, fault.closeAfterMs);
    const auto& violations = checker.report().violations;
    if (std::string(fault.violation).empty()) {
        EXPECT_TRUE(violations.empty()) << joined(violations);
    } else {
        EXPECT_NE(joined(violations).find(fault.violation), std::string::npos)
            << joined(violations);
    }
    EXPECT_EQ(checker.completed(), fault.completed);
    EXPECT_EQ(checker.woken(), fault.woken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CBootLoaderCheckerFault,
    ::testing::Values(
        Fault{"PauseWithinTolerance", [](auto& a) { shift(a, 1, -4); }, 1000, "", true, true},
        Fault{"ShortWakePause", [](auto& a) { shift(a, 1, -10); }, 1000,
              "pause after connect byte 1 (0xB1) was 40 ms, at least 50 ms expected", true, true},
        Fault{"ShortPauseAfterAnswerCheck", [](auto& a) { shift(a, 20, -20); }, 1000,
              "pause after connect byte 20 (0xFB) was 80 ms, at least 100 ms expected", true, true},
        Fault{"ShortPauseAfterA7", [](auto& a) { shift(a, 36, -500); }, 1000,
              "pause after connect byte 36 (0xA7) was 500 ms, at least 1000 ms expected", true,
              true},
        Fault{"PacketEndTooEarly", [](auto& a) { shift(a, kFirstPacket + 259, -40); }, 1000,
              "pause after the data of page 0x0012 was 100 ms, at least 140 ms expected", true,
              true},
        Fault{"NextPageTooEarly", [](auto& a) { shift(a, kFirstPacket + kPacketLength, -30); },
              1000, "pause after the 0x70 that ends page 0x0012 was 20 ms", true, true},
        Fault{"ClosedTooSoonAfterFinish", [](auto&) {}, 400,
              "pause after the closing 0xFD was 400 ms, at least 1000 ms expected", true, true},
        Fault{"WrongWakeByte", [](auto& a) { a[19].byte = 0xFA; }, 1000,
              "byte 20 is 0xFA, expected 0xFB", false, false},
        Fault{"WrongConnectByteAfterAnswer", [](auto& a) { a[25].byte = 0x08; }, 1000,
              "byte 26 is 0x08, expected 0x07", false, true},
        Fault{"GarbageBetweenPages", [](auto& a) { a[kFirstPacket + kPacketLength].byte = 0x42; },
              1000, "expected 0x41 (page packet) or 0x70 (closing sequence)", false, true},
        Fault{"PacketWithoutItsEnd", [](auto& a) { a[kFirstPacket + 259].byte = 0x41; }, 1000,
              "expected 0x70 after the data of page 0x0012", false, true},
        Fault{"ByteAfterFinish",
              [](auto& a) {
                  a.push_back({0x70, a.back().atMs + 1500});
              },
              1000, "arrived after the closing sequence", true, true},
        Fault{"ClosedInsidePacket", [](auto& a) { a.resize(kFirstPacket + 100); }, 1000,
              "the line closed inside the packet of page 0x0012 after 97 of 256 data bytes", false,
              true},
        // A short gap right after a long one is a late read when the two
        // together cover both pauses (less the tolerance of 5 ms).
        Fault{"LateReadAfterLongGap", [](auto& a) { readLate(a, kByte24, kByte24 + 1, 30); },
              1000, "", true, true},
        Fault{"LateReadJustCoveredBySum",
              [](auto& a) {
                  readLate(a, kByte24, kByte24 + 1, 20);
                  shift(a, kByte24 + 1, -5);
              },
              1000, "", true, true},
        Fault{"LongGapThenShortGapWhoseSumFallsShort",
              [](auto& a) {
                  readLate(a, kByte24, kByte24 + 1, 20);
                  shift(a, kByte24 + 1, -6);
              },
              1000, "pause after connect byte 24 (0xFF) was 74 ms, at least 100 ms expected", true,
              true},
        Fault{"TwoLateReadsInARow",
              [](auto& a) {
                  readLate(a, kByte24, kByte24 + 1, 20);
                  readLate(a, kByte24 + 1, kByte24 + 2, 30);
              },
              1000, "", true, true},
        Fault{"StallReadSeveralPacedBytesAtOnce",
              [](auto& a) { readTogether(a, 5, 8, a[7].atMs + 10); }, 1000, "", true, true},
        Fault{"LateReadOfWholePacket",
              [](auto& a) { readLate(a, kFirstPacket, kFirstPacket + 259, 40); }, 1000, "", true,
              true},
        Fault{"LateReadOfLastBytesOfPacket",
              [](auto& a) { readLate(a, kFirstPacket + 200, kFirstPacket + 259, 30); }, 1000, "",
              true, true},
        Fault{"LateReadOfClosingFd", [](auto& a) { readLate(a, a.size() - 1, a.size(), 30); },
              970, "", true, true},
        Fault{"ShortPauseAfterExactPauses", [](auto& a) { shift(a, kByte24 + 1, -15); }, 1000,
              "pause after connect byte 24 (0xFF) was 85 ms, at least 100 ms expected", true,
              true},
        // Arrivals cannot tell a stretched pause and a cut of no more right
        // after it from a late read: that passes. A deeper cut does not.
        Fault{"StretchThenCutByLessLooksLikeLateRead",
              [](auto& a) {
                  shift(a, kByte24, 20);  // pause after byte 23: 120 ms
                  shift(a, kByte24 + 1, -15);  // after byte 24: 85 ms
              },
              1000, "", true, true},
        Fault{"CutDeeperThanStretchBefore",
              [](auto& a) {
                  shift(a, kByte24, 5);
                  shift(a, kByte24 + 1, -20);
              },
              1000, "pause after connect byte 24 (0xFF) was 80 ms, at least 100 ms expected", true,
              true},
        Fault{"StretchLongBeforeExcusesNoCut",
              [](auto& a) {
                  shift(a, 5, 20);
                  shift(a, kByte24 + 1, -15);
              },
              1000, "pause after connect byte 24 (0xFF) was 85 ms, at least 100 ms expected", true,
              true},
        Fault{"OversleepsDoNotAddUpToAnExcuse",
              [](auto& a) {
                  oversleepEveryPause(a, 1);
                  shift(a, a.size() - 1, -15);
              },
              1000, "pause after the closing 0x70 was 1 ms, at least 15 ms expected", true, true},
        Fault{"LateReadUpToCap",
              [](auto& a) {
                  shift(a, kA7, 2000);
                  shift(a, kA7 + 1, -200);
              },
              1000, "", true, true},
        Fault{"NoReadIsLaterThanCap",
              [](auto& a) {
                  shift(a, kA7, 2000);
                  shift(a, kA7 + 1, -300);
              },
              1000, "pause after connect byte 36 (0xA7) was 700 ms, at least 1000 ms expected",
              true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CBootLoaderChecker, PageNumberIsLowByteFirst)
{
    auto bytes = arrivals(upload({makePage(0xA55A)}));
    ASSERT_EQ(bytes[kFirstPacket + 1].byte, 0x5A);
    auto checker = feed(bytes);
    ASSERT_EQ(checker.report().pages.size(), 1u);
    EXPECT_EQ(checker.report().pages[0].page, 0xA55A);
}

}  // namespace
