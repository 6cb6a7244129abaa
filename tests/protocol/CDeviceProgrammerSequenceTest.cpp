#include <atomic>
#include <chrono>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/CTarnelDoc.h"
#include "firmware/CRecordDispatcher.h"
#include "protocol/CDeviceProgrammerSteps.h"
#include "protocol/CMessageError.h"
#include "protocol/Messages.h"
#include "tests/protocol/ProgrammerRig.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/WaitUntil.h"

using app::CTarnelDoc;
using firmware::DataBlock;
using protocol::CDeviceProgrammer;
using protocol::CMessageError;

namespace {

using testsupport::Bytes;
using testsupport::CCommandSet;
using testsupport::CProgrammerRig;
using testsupport::LineSegment;
using namespace std::chrono_literals;

// The line time of a write at 19200 bit/s in whole milliseconds of the
// virtual clock: a pause after a write starts once its bytes have left the
// line, so each segment lasts its pause plus this.
std::uint32_t lineMsOf(const Bytes& bytes)
{
    return static_cast<std::uint32_t>((bytes.size() * 10 * 1000 + 19199) / 19200);
}

// The conversation as the programmer's tables give it, byte by byte with the
// pause after each, and as the line carries it.
std::vector<LineSegment> onTheLine(std::vector<LineSegment> segments)
{
    for (LineSegment& s : segments) {
        s.pauseMs += lineMsOf(s.bytes);
    }
    return segments;
}

std::vector<LineSegment> wakeUpTable()
{
    std::vector<LineSegment> s = {{{}, 50}, {{0xB1}, 50}, {{0xB1}, 50}, {{0x00}, 50}};
    for (int i = 0; i < 16; ++i) {
        s.push_back({{0x00}, 50});
    }
    s.push_back({{0xFB}, 100});
    return s;
}

std::vector<LineSegment> wakeUp()
{
    return onTheLine(wakeUpTable());
}

std::vector<LineSegment> prepare()
{
    std::vector<LineSegment> s = {{{0x70}, 15}};
    for (std::uint8_t b :
         {0xF5, 0xDF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) {
        s.push_back({{b}, 100});
    }
    for (const LineSegment& t : std::vector<LineSegment>{{{0x70}, 100},
                                                         {{0x75}, 100},
                                                         {{0xA7}, 1000},
                                                         {{0xD0}, 1000},
                                                         {{0x70}, 15},
                                                         {{0xFD}, 1000},
                                                         {{0x50}, 50}}) {
        s.push_back(t);
    }
    return onTheLine(s);
}

std::vector<LineSegment> page(const Bytes& packet)
{
    return onTheLine({{packet, 140}, {{0x70}, 50}});
}

const std::vector<LineSegment> kFinish = onTheLine({{{0x70}, 15}, {{0xFD}, 1000}});

std::vector<LineSegment> join(std::initializer_list<std::vector<LineSegment>> parts)
{
    std::vector<LineSegment> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

std::uint32_t sum(const std::vector<std::uint32_t>& v, std::size_t from, std::size_t to)
{
    return std::accumulate(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to),
                           0u);
}

// The page packet of a 256-byte page at 0xHHMM00: 41, MM, HH, the data.
Bytes packetOf(std::uint32_t address, const Bytes& data)
{
    Bytes p = {0x41, static_cast<std::uint8_t>(address >> 8),
               static_cast<std::uint8_t>(address >> 16)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// A page as the memory image holds it.
DataBlock pageBlock(std::uint32_t address, const Bytes& data)
{
    DataBlock b;
    b.length = static_cast<std::int32_t>(data.size());
    b.recordCount = 1;
    b.addressLength = 2;
    b.address = std::make_unique<std::uint8_t[]>(2);
    b.address[0] = static_cast<std::uint8_t>(address >> 8);
    b.address[1] = static_cast<std::uint8_t>(address >> 16);
    b.data = std::make_unique<std::uint8_t[]>(data.size());
    std::copy(data.begin(), data.end(), b.data.get());
    return b;
}

Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(seed + i * 3);
    }
    return b;
}

class ProgrammerSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_rig.open(&m_commands)) << m_rig.m_programmer.lastError();
    }

    // Runs connect, the pages and finish as an upload does; the id of the
    // error that ended it, or 0.
    int run(const std::vector<const DataBlock*>& pages)
    {
        try {
            m_rig.m_programmer.connect();
            for (const DataBlock* p : pages) {
                EXPECT_EQ(m_rig.m_programmer.writePage(*p), 3 + p->length);
            }
            m_rig.m_programmer.finish();
        } catch (const CMessageError& e) {
            m_detail = e.what();
            return e.id();
        }
        return 0;
    }

    CCommandSet m_commands;
    CProgrammerRig m_rig;
    std::string m_detail;
};

TEST_F(ProgrammerSequence, SilentBootLoaderGetsExactlyTwentyBytesThen103)
{
    EXPECT_EQ(run({}), 103);
    EXPECT_EQ(m_rig.m_segments, wakeUp());
    EXPECT_EQ(m_rig.allReceived().size(), 20u);
    EXPECT_TRUE(m_rig.m_far.receive().empty());
    // The table's pauses and the line time of each of the 20 bytes.
    EXPECT_EQ(sum(m_rig.pauses(), 0, m_rig.pauses().size()),
              protocol::programmer_steps::kConnectBeforeAnswerMs + 20u);
    EXPECT_EQ(m_rig.m_programmer.hasTimedOut(), 0);
    EXPECT_NE(m_detail.find(CProgrammerRig::kPortPath), std::string::npos) << m_detail;
    EXPECT_TRUE(m_detail.ends_with(": nothing at all came")) << m_detail;
}

// What the far end sends and when decides the connect: the answer alone,
// after noise, or a wrong byte, within the pause after the last wake-up byte
// or earlier, and bytes that come while the link's handler pauses after the
// byte before (each read singly, each followed by 50 ms).
TEST_F(ProgrammerSequence, AnswerDecidesTheConnect)
{
    using testsupport::Arrival;
    constexpr std::size_t kFirstB1 = 1;
    constexpr std::size_t kFB = 20;
    const struct {
        const char* name;
        std::vector<Arrival> arrivals;
        int error;
        Bytes read;               // by the link, each with its pause
        std::string detail = {};  // how the detail of a 103 ends
    } cases[] = {
        {"answer alone after FB", {{{0xB0}, kFB}}, 0, {0xB0}},
        {"answer after noise", {{{0x00, 0x12, 0xB0}, kFB}}, 0, {0x00, 0x12, 0xB0}},
        {"bytes after the answer are never read", {{{0xB0, 0x01, 0x02}, kFB}}, 0, {0xB0}},
        {"wrong byte", {{{0x55}, kFB}}, 103, {0x55}, ": 0x55 instead of 0xB0"},
        {"noise and a wrong byte",
         {{{0x00, 0xB1}, kFB}},
         103,
         {0x00, 0xB1},
         ": 0x00 0xB1 instead of 0xB0"},
        {"answer alone after the first B1", {{{0xB0}, kFirstB1}}, 0, {0xB0}},
        {"00, then the answer in the pause after it",
         {{{0x00}, kFirstB1}, {{0xB0}, 0, 1}},
         0,
         {0x00, 0xB0}},
        {"00 and another 00 in its pause after the first B1, the answer after FB",
         {{{0x00}, kFirstB1}, {{0x00}, 0, 1}, {{0xB0}, kFB}},
         0,
         {0x00, 0x00, 0xB0}},
        {"00 after FB, the answer in the pause after it",
         {{{0x00}, kFB}, {{0xB0}, 0, 1}},
         0,
         {0x00, 0xB0}},
        {"00 in the pause after a wrong byte",
         {{{0x55}, kFB}, {{0x00}, 0, 1}},
         103,
         {0x55, 0x00},
         ": 0x55 0x00 instead of 0xB0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCommandSet commands;
        CProgrammerRig rig;
        ASSERT_TRUE(rig.open(&commands));
        rig.m_arrivals = c.arrivals;
        int error = 0;
        std::string detail;
        try {
            rig.m_programmer.connect();
        } catch (const CMessageError& e) {
            error = e.id();
            detail = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(detail.ends_with(c.detail)) << detail;
        EXPECT_EQ(rig.m_segments, c.error ? wakeUp() : join({wakeUp(), prepare()}));
        EXPECT_EQ(rig.readerPauses(), std::vector<std::uint32_t>(c.read.size(), 50));
        EXPECT_EQ(rig.readByLink(), c.read);
        EXPECT_FALSE(rig.readerFellBehind());
    }
}

TEST_F(ProgrammerSequence, ConnectPausesSumToTheFixedPacing)
{
    m_rig.m_answer = {0xB0};
    ASSERT_EQ(run({}), 0);
    const std::vector<std::uint32_t> p = m_rig.pauses();
    ASSERT_EQ(p.size(), 1 + 20 + 20 + 2u);
    // Every pause after a byte also covers that byte's line time (0.52 ms,
    // a whole millisecond on this clock).
    EXPECT_EQ(sum(p, 0, 21), 1100u + 20u);
    EXPECT_EQ(sum(p, 21, 41), 4480u + 20u);
    EXPECT_EQ(sum(p, 41, 43), 1015u + 2u);
    EXPECT_EQ(protocol::programmer_steps::kConnectBeforeAnswerMs, 1100u);
    EXPECT_EQ(protocol::programmer_steps::kConnectAfterAnswerMs, 4480u);
    EXPECT_EQ(protocol::programmer_steps::kFinishMs, 1015u);
}

// An image without pages: connect, then finish at once.
TEST_F(ProgrammerSequence, ImageWithoutPagesIsConnectThenFinish)
{
    m_rig.m_answer = {0xB0};
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(m_rig.m_segments, join({wakeUp(), prepare(), kFinish}));
    EXPECT_EQ(m_rig.m_pumps.load(), 42);  // one per command byte
}

// The pages of a real document, as its memory image holds them.
TEST_F(ProgrammerSequence, PagesOfTheDocumentGoOutAsPacketsWithTheirPauses)
{
    testsupport::TempDir dir;
    const Bytes firmware = pattern(300, 0x10);
    const std::string path = dir.file("fw.mot");
    testsupport::writeFile(path, testsupport::writeS2Records({{0x012300, firmware}}));
    CTarnelDoc doc(testsupport::failingBoxes());
    doc.OnOpenDocument(path);
    ASSERT_NE(doc.m_image, nullptr);
    ASSERT_EQ(doc.m_image->blockCount(2), 2);

    CProgrammerRig rig;
    ASSERT_TRUE(rig.open(&doc));
    rig.m_answer = {0xB0};
    rig.m_programmer.connect();
    EXPECT_EQ(rig.m_programmer.link()->timeoutMs(), 5000u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rig.m_programmer.writePage(*doc.m_image->getBlock(2, i)), 259);
        EXPECT_EQ(rig.m_programmer.link()->timeoutMs(), 150u);
    }
    rig.m_programmer.finish();

    Bytes second(firmware.begin() + 256, firmware.end());
    second.resize(256, 0xFF);
    const Bytes first(firmware.begin(), firmware.begin() + 256);
    EXPECT_EQ(rig.m_segments, join({wakeUp(), prepare(), page(packetOf(0x012300, first)),
                                    page(packetOf(0x012400, second)), kFinish}));
    EXPECT_EQ(rig.m_pumps.load(), 40 + 2 * 2 + 2);  // every command byte and every packet
    EXPECT_EQ(rig.m_programmer.link()->timeoutMs(), 5000u);
}

// The far end goes away (an unplugged adapter) at points through the run,
// between writes or in the middle of a packet: that write or the next fails
// with 112, nothing after it is sent, and no step reports success.
TEST_F(ProgrammerSequence, LineGoneMidRunRaises112AtTheNextWrite)
{
    const Bytes data = pattern(256, 1);
    const DataBlock pages[] = {pageBlock(0x010000, data), pageBlock(0x010100, data)};
    const struct {
        std::size_t hangUpAfter;
        const char* where;
        bool midWrite = false;
    } cases[] = {
        {25, "command 6"},                     // inside the set-up command
        {40, "packet bytes for page 0x0100"},  // the first packet
        {40 + 259, "command 12"},              // the 70 after the first packet
        {40 + 2 * 260, "command 12"},          // finish
        {40 + 100, "wrote 100 of 259 packet bytes for page 0x0100", true},
        {40 + 260 + 258, "wrote 258 of 259 packet bytes for page 0x0101", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hangUpAfter);
        CCommandSet commands;
        CProgrammerRig rig;
        ASSERT_TRUE(rig.open(&commands));
        rig.m_answer = {0xB0};
        if (c.midWrite) {
            rig.m_far.hangUpAfter(c.hangUpAfter);
        } else {
            rig.m_hangUpAfter = c.hangUpAfter;
        }
        int error = 0;
        std::string detail;
        try {
            rig.m_programmer.connect();
            for (const DataBlock& p : pages) {
                rig.m_programmer.writePage(p);
            }
            rig.m_programmer.finish();
        } catch (const CMessageError& e) {
            error = e.id();
            detail = e.what();
        }
        EXPECT_EQ(error, 112);
        EXPECT_NE(detail.find(c.where), std::string::npos) << detail;
        // The write's own text, or the reader's, which saw the line go at
        // the same time: both name the port and the hang-up.
        EXPECT_TRUE(detail.ends_with(": the line is gone (hang-up)")) << detail;
        EXPECT_NE(detail.find(std::string(": ") + CProgrammerRig::kPortPath + ": "),
                  std::string::npos)
            << detail;
        EXPECT_EQ(rig.allReceived().size(), c.hangUpAfter);
    }
}

TEST_F(ProgrammerSequence, PacketNeedsThePageCommandAndAWholePage)
{
    const Bytes data = pattern(256, 9);
    const DataBlock good = pageBlock(0x0A0B00, data);
    EXPECT_EQ(m_rig.m_programmer.buildPagePacket(good), packetOf(0x0A0B00, data));

    DataBlock noData = pageBlock(0x0A0B00, data);
    noData.data.reset();
    DataBlock noAddress = pageBlock(0x0A0B00, data);
    noAddress.address.reset();
    DataBlock negative = pageBlock(0x0A0B00, data);
    negative.length = -1;
    for (const DataBlock* bad : {&noData, &noAddress, &negative}) {
        EXPECT_TRUE(m_rig.m_programmer.buildPagePacket(*bad).empty());
        EXPECT_THROW(
            try { m_rig.m_programmer.writePage(*bad); } catch (const CMessageError& e) {
                EXPECT_EQ(e.id(), 106);
                throw;
            },
            CMessageError);
    }

    CCommandSet withoutPageCommand({11});
    CProgrammerRig rig;
    ASSERT_TRUE(rig.open(&withoutPageCommand));
    EXPECT_TRUE(rig.m_programmer.buildPagePacket(good).empty());
    try {
        rig.m_programmer.writePage(good);
        ADD_FAILURE() << "no 106";
    } catch (const CMessageError& e) {
        EXPECT_EQ(e.id(), 106);
    }
    EXPECT_TRUE(rig.allReceived().empty());
    EXPECT_TRUE(m_rig.allReceived().empty());
}

// Commands the document lacks are skipped; a document of another class
// gives no commands at all.
TEST_F(ProgrammerSequence, MissingCommandsAreSkipped)
{
    CCommandSet withoutNull({13});
    CProgrammerRig rig;
    ASSERT_TRUE(rig.open(&withoutNull));
    EXPECT_THROW(rig.m_programmer.connect(), CMessageError);
    Bytes expected = {0xB1, 0xB1};
    expected.insert(expected.end(), 16, 0x00);
    expected.push_back(0xFB);
    EXPECT_EQ(rig.allReceived(), expected);

    platform::CDocumentBase otherDocument;
    CProgrammerRig bare;
    ASSERT_TRUE(bare.open(&otherDocument));
    EXPECT_THROW(bare.m_programmer.connect(), CMessageError);
    EXPECT_TRUE(bare.allReceived().empty());
}

TEST_F(ProgrammerSequence, CommandWithoutDelaySendsBackToBackAndPumpsPerByte)
{
    m_rig.m_programmer.sendCommand(9, 0);
    EXPECT_TRUE(m_rig.pauses().empty());
    EXPECT_EQ(m_rig.m_pumps.load(), 16);
    EXPECT_EQ(m_rig.allReceived(), Bytes(16, 0x00));
}

// Closing the window while a sequence runs releases the link from inside
// the pump; the sequence then ends without touching anything.
TEST_F(ProgrammerSequence, LinkReleasedByThePumpEndsTheSequenceQuietly)
{
    m_rig.m_onPump = [&] {
        if (m_rig.m_pumps.load() == 5) {
            m_rig.m_programmer.releaseLink();
        }
    };
    EXPECT_NO_THROW(m_rig.m_programmer.connect());
    EXPECT_EQ(m_rig.allReceived().size(), 5u);
    EXPECT_EQ(m_rig.m_pumps.load(), 5);
    EXPECT_EQ(m_rig.m_programmer.link(), nullptr);
    const DataBlock p = pageBlock(0x010000, pattern(256, 0));
    EXPECT_EQ(m_rig.m_programmer.writePage(p), 0);
    EXPECT_NO_THROW(m_rig.m_programmer.finish());
    EXPECT_TRUE(m_rig.m_far.receive().empty());
}

TEST_F(ProgrammerSequence, WithoutALinkEveryOperationIsANoOp)
{
    auto& p = m_rig.m_programmer;
    p.releaseLink();
    EXPECT_EQ(p.openPort(CProgrammerRig::kPortPath), 0);
    EXPECT_EQ(p.configurePort(19200), 0);
    EXPECT_EQ(p.setLineState(19200, 8, 0, 0), 0);
    EXPECT_EQ(p.setReadTimeout(10), 0);
    EXPECT_EQ(p.startListening(176, 1), 0);
    EXPECT_EQ(p.stopListening(), 0);
    EXPECT_EQ(p.purgeInput(0), 0);
    EXPECT_EQ(p.hasTimedOut(), 0);
    EXPECT_EQ(p.closePort(), 0);
    EXPECT_NO_THROW(p.connect());
    EXPECT_EQ(p.writePage(pageBlock(0, pattern(256, 0))), 0);
    EXPECT_TRUE(p.buildPagePacket(pageBlock(0, pattern(256, 0))).empty());
    EXPECT_EQ(p.shutdown(), 1);
    EXPECT_EQ(p.shutdown(), 1);
    EXPECT_FALSE(p.lastError().empty());
}

TEST_F(ProgrammerSequence, PortSetUpResults)
{
    auto& p = m_rig.m_programmer;
    EXPECT_EQ(p.startListening(176, 1), 0);  // the rig listens already
    EXPECT_NE(p.lastError().find("start reader: a reader runs already"), std::string::npos)
        << p.lastError();
    p.setReadTimeout(1);
    EXPECT_EQ(p.configurePort(12345), 0);
    EXPECT_NE(p.lastError().find("12345"), std::string::npos) << p.lastError();
    EXPECT_EQ(p.link()->timeoutMs(), 5000u);  // set even though the rate failed
    EXPECT_EQ(p.configurePort(9600), 1);
    EXPECT_EQ(p.stopListening(), 1);
    EXPECT_EQ(p.stopListening(), 1);
    EXPECT_EQ(p.closePort(), 1);
    EXPECT_EQ(p.shutdown(), 1);
    EXPECT_EQ(p.shutdown(), 1);

    CDeviceProgrammer other;
    EXPECT_EQ(other.openPort("/nonexistent/ttyUSB9"), 0);
    EXPECT_NE(other.lastError().find("/nonexistent/ttyUSB9"), std::string::npos)
        << other.lastError();
}

// Where in an upload a fault of the line strikes.
enum class Stage { BeforeConnect, BeforeFirstPage, BeforeFinish };

// Runs connect, one page and finish on a rig whose boot loader answers,
// calling `fault` at the stage given; the id of the error that ended it (0
// for none) and its detail.
std::pair<int, std::string> runWithFault(CProgrammerRig& rig, Stage stage,
                                         const std::function<void()>& fault)
{
    const DataBlock page = pageBlock(0x010000, pattern(256, 1));
    try {
        if (stage == Stage::BeforeConnect) {
            fault();
        }
        rig.m_programmer.connect();
        if (stage == Stage::BeforeFirstPage) {
            fault();
        }
        rig.m_programmer.writePage(page);
        if (stage == Stage::BeforeFinish) {
            fault();
        }
        rig.m_programmer.finish();
    } catch (const CMessageError& e) {
        return {e.id(), e.what()};
    }
    return {0, {}};
}

// A write the driver takes only part of (or nothing of) raises 112 at once,
// naming what did not go out; nothing after it is sent.
TEST(ProgrammerLineFaults, ShortWriteRaises112AndSendsNothingMore)
{
    const std::string port = CProgrammerRig::kPortPath;
    const struct {
        Stage stage;
        std::size_t taken;
        std::string detail;
        std::size_t received;
    } cases[] = {
        {Stage::BeforeConnect, 0,
         "command 2: byte 1 of 2 (0xB1) not written: " + port +
             ": write: the driver took 0 of 1 bytes",
         0},
        {Stage::BeforeFirstPage, 258,
         "wrote 258 of 259 packet bytes for page 0x0100: " + port +
             ": write: the driver took 258 of 259 bytes",
         40 + 258},
        {Stage::BeforeFinish, 0,
         "command 12: byte 1 of 1 (0x70) not written: " + port +
             ": write: the driver took 0 of 1 bytes",
         40 + 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        CCommandSet commands;
        CProgrammerRig rig;
        ASSERT_TRUE(rig.open(&commands));
        rig.m_answer = {0xB0};
        const auto [error, detail] =
            runWithFault(rig, c.stage, [&] { rig.m_far.shortenNextWrite(c.taken); });
        EXPECT_EQ(error, 112);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(rig.allReceived().size(), c.received);
    }
    EXPECT_EQ(protocol::messages::messageText(112),
              "Bytes written inconsistent with desired write.");
}

// A write the line holds up (handshake held off, a stuck adapter) waits up
// to twice its line time plus 2 s, as the clock measures it, then raises
// 112; one released within that goes out and the upload goes on.
TEST(ProgrammerLineFaults, HeldUpWriteGivesUpAfterTwiceItsLineTimePlusTwoSeconds)
{
    const std::string port = CProgrammerRig::kPortPath;
    const struct {
        Stage stage;
        std::uint32_t budgetMs;
        bool released;
        std::string detail;  // empty: no error
        std::size_t received;
    } cases[] = {
        {Stage::BeforeConnect, 2000, false,
         "command 2: byte 1 of 2 (0xB1) not written: " + port +
             ": write: line blocked, 1 bytes not taken",
         0},
        {Stage::BeforeFirstPage, 2000 + 2 * 134, false,
         "wrote 0 of 259 packet bytes for page 0x0100: " + port +
             ": write: line blocked, 259 bytes not taken",
         40},
        {Stage::BeforeConnect, 2000, true, "", 40 + 260 + 2},
        {Stage::BeforeFirstPage, 2000 + 2 * 134, true, "", 40 + 260 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budgetMs);
        SCOPED_TRACE(c.released);
        CCommandSet commands;
        CProgrammerRig rig;
        ASSERT_TRUE(rig.open(&commands));
        rig.m_answer = {0xB0};
        // The line's side: once the write is held, the clock runs to just
        // before its budget; the write must still wait. Then the budget
        // runs out, or the line lets go.
        std::atomic<bool> heldJustBefore{false};
        std::atomic<std::uint32_t> heldFor{0};
        std::atomic<std::uint32_t> budget{0};
        std::thread line([&] {
            if (!rig.m_far.awaitHeldWrite()) {
                return;
            }
            budget = rig.m_far.lastWriteBudgetMs();
            const std::uint32_t start = rig.m_clock.tickCount();
            rig.m_clock.advance(c.budgetMs - 1);
            // Until the write has looked at the moved clock, or given up.
            const std::size_t looks = rig.m_far.heldWriteLooks();
            testsupport::waitUntil([&] {
                return rig.m_far.heldWriteLooks() > looks || !rig.m_far.awaitHeldWrite(0ms);
            });
            heldJustBefore = rig.m_far.awaitHeldWrite(0ms);
            if (c.released) {
                rig.m_far.releaseWrites();
            } else {
                rig.m_clock.advance(1);
            }
            heldFor = rig.m_clock.tickCount() - start;
        });
        const auto [error, detail] = runWithFault(rig, c.stage, [&] { rig.m_far.blockWrites(); });
        line.join();
        EXPECT_TRUE(heldJustBefore.load());
        EXPECT_EQ(budget.load(), c.budgetMs);
        EXPECT_EQ(error, c.detail.empty() ? 0 : 112);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(rig.allReceived().size(), c.received);
        if (!c.released) {
            EXPECT_EQ(heldFor.load(), c.budgetMs);
        }
    }
}

// A line error while the link waits for the answer: the handler waits for
// one byte up to the read time-out. An answer within it is read and the
// connect goes on. Without one, the connect's check comes long before the
// time-out, so 103 is raised with the link not timed out (the stop of the
// reader then ends the read as a time-out); only when the run is held up
// (the window's message pump in a modal loop for 5 s) has the read timed
// out, and then the held-up pause itself ends the run (114, which the run
// shows as 111 "Timeout error").
TEST(ProgrammerLineFaults, LineErrorWhileWaitingForTheAnswer)
{
    const struct {
        const char* name;
        bool answers;
        bool heldUp;
        int error;
        int timedOutAtCheck;
        Bytes read;
    } cases[] = {
        {"answer after the error", true, false, 0, 0, {0xB0}},
        {"no answer", false, false, 103, 0, {}},
        {"no answer, the run held up for 5 s", false, true, 114, 1, {}},
    };
    for (const std::uint32_t lineError : {platform::kFrameError, platform::kOverrunError,
                                          platform::kParityError, platform::kBreak}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(lineError);
            SCOPED_TRACE(c.name);
            CCommandSet commands;
            CProgrammerRig rig;
            ASSERT_TRUE(rig.open(&commands));
            if (c.answers) {
                rig.m_answer = {0xB0};
            }
            ASSERT_TRUE(rig.m_far.awaitWaiting());  // the reader, idle
            const std::size_t waits = rig.m_far.waits();
            rig.m_far.injectLineError(lineError);
            ASSERT_TRUE(rig.m_far.awaitWaits(waits + 1));  // the handler's read
            if (c.heldUp) {
                rig.m_onPump = [&] {
                    if (rig.m_pumps.load() == 1) {
                        rig.m_clock.advance(5000);
                        testsupport::waitUntil([&] { return !rig.readerPauses().empty(); });
                    }
                };
            }
            int error = 0;
            try {
                rig.m_programmer.connect();
            } catch (const CMessageError& e) {
                error = e.id();
            }
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(rig.m_programmer.hasTimedOut(), c.timedOutAtCheck);
            EXPECT_EQ(rig.readByLink(), c.read);
            // Held up in the pause after the first byte: nothing more went out.
            std::vector<LineSegment> heldAt = wakeUp();
            heldAt.resize(2);
            EXPECT_EQ(rig.m_segments, c.heldUp  ? heldAt
                                      : c.error ? wakeUp()
                                                : join({wakeUp(), prepare()}));
            if (!c.answers) {
                rig.m_programmer.stopListening();
                EXPECT_EQ(rig.m_programmer.hasTimedOut(), 1);
                EXPECT_EQ(rig.readerPauses(), std::vector<std::uint32_t>{50});
            }
        }
    }
    EXPECT_EQ(protocol::messages::messageText(111), "Timeout error");
}

}  // namespace
