// The upload's pacing as summed from the boot loader's step and command
// tables: the figures the sequences have always had, and the estimates
// built from them to the last bit.
#include <cstdint>

#include <gtest/gtest.h>

#include "protocol/CChipCommand.h"
#include "protocol/CDeviceProgrammerSteps.h"
#include "protocol/CUploadRun.h"
#include "protocol/UploadTime.h"

using protocol::CChipCommand;
using protocol::CUploadRun;

namespace {

using namespace protocol::programmer_steps;

// Connect: 50 + 2x50 + 50 + 16x50 + 100 up to the answer check, then
// 15 + 12x100 + 100 + 100 + 2x1000 + 15 + 1000 + 50; every page 140 + 50;
// finish 15 + 1000.
static_assert(kConnectBeforeAnswerMs == 1100);
static_assert(kConnectAfterAnswerMs == 4480);
static_assert(kAfterPacketMs == 140 && kPagePauseMs == 140 + 50);
static_assert(kFinishMs == 1015);
// B1 B1, 00, 16 x 00, FB | 70, 12 bytes, 70, 75, A7 D0, 70, FD, 50; a page's
// 41 and two address bytes before its data and the 70 after; 70 FD.
static_assert(kConnectBytes == 20 + 20);
static_assert(kPageOverheadBytes == 1 + 2 + 1);
static_assert(kFinishBytes == 2);
static_assert(CChipCommand::commandLength(9) == 16 && CChipCommand::commandLength(6) == 12);
static_assert(CChipCommand::commandLength(0) == 0 && CChipCommand::commandLength(16) == 0);

TEST(UploadTime, CommandLengthsAreThoseOfTheBuiltTable)
{
    const CChipCommand table;
    for (int id = CChipCommand::kFirstId; id <= CChipCommand::kLastId; ++id) {
        ASSERT_NE(table.find(id), nullptr) << id;
        EXPECT_EQ(CChipCommand::commandLength(id), table.find(id)->length) << id;
    }
}

// The estimate as it was written out by hand before it was summed from the
// tables: the same double to the last bit, so the figures shown stay.
double handWritten(std::uint64_t pages, std::uint64_t pageDataBytes)
{
    const double bytes = 40u + 2u + static_cast<double>(pages * 4u + pageDataBytes);
    const double lineMs = bytes * 10u * 1000.0 / 19200u;
    return 1100u + 4480u + static_cast<double>(pages) * 190u + 1015u + lineMs;
}

TEST(UploadTime, WholeUploadIsTheHandWrittenSumExactly)
{
    for (const std::uint64_t pages : {0u, 1u, 5u, 364u, 65536u}) {
        for (const std::uint64_t shortBy : {0u, 1u, 255u}) {
            const std::uint64_t data = pages * 256u - (pages > 0 ? shortBy : 0u);
            EXPECT_EQ(protocol::upload_time::uploadMilliseconds(pages, data),
                      handWritten(pages, data))
                << pages << " pages, " << data << " bytes";
        }
    }
}

TEST(UploadTime, PartsAddPausesAndLineTime)
{
    EXPECT_EQ(protocol::upload_time::lineMs(19200.0 / 10), 1000.0);  // a second of characters
    EXPECT_EQ(protocol::upload_time::connectMs(), 1100u + 4480u + 40u * 10u * 1000.0 / 19200u);
    EXPECT_EQ(protocol::upload_time::pageMs(256), 190u + 260u * 10u * 1000.0 / 19200u);
    static_assert(CUploadRun::kBaudRate == 19200 && CUploadRun::kIdleBaudRate == 9600);
}

}  // namespace
