#include <vector>

#include <gtest/gtest.h>

#include "protocol/CChipCommand.h"
#include "protocol/UploadTime.h"

using firmware::DataBlock;
using protocol::CChipCommand;

namespace {

std::vector<int> bytesOf(const DataBlock& block)
{
    return {block.data.get(), block.data.get() + block.length};
}

TEST(ChipCommand, TableHoldsTheFifteenCommandsFirstPairFirst)
{
    const std::vector<std::vector<int>> expected = {
        {0xB0, 0xB0}, {0xB1, 0xB1}, {0xB2, 0xB2},
        {0xB3, 0xB3}, {0xB4, 0xB4}, {0xF5, 0xDF, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0},
        {0xFD},       {0x50},       std::vector<int>(16, 0),
        {0xA7, 0xD0}, {0x41},       {0x70},
        {0x00},       {0x75},       {0xFB},
    };
    const CChipCommand table;
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE(id);
        const DataBlock* block = table.find(id);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(bytesOf(*block), expected[id - 1]);
        EXPECT_EQ(block->recordCount, 0);
        EXPECT_EQ(block->address, nullptr);
        EXPECT_EQ(block->addressLength, 2);
    }
    for (int id : {0, 16, -1, 17, 1000}) {
        EXPECT_EQ(table.find(id), nullptr) << id;
    }
}

TEST(ChipCommand, CopyOwnsItsBytesAndUnknownIdsGiveNothing)
{
    std::unique_ptr<DataBlock> copy;
    ASSERT_TRUE(CChipCommand::copyCommand(6, copy));
    ASSERT_NE(copy, nullptr);
    const CChipCommand table;
    EXPECT_NE(copy->data.get(), table.find(6)->data.get());
    copy->data[0] = 0;  // the table's block is not touched
    EXPECT_EQ(table.find(6)->data[0], 0xF5);
    EXPECT_EQ(copy->length, 12);
    EXPECT_EQ(copy->address, nullptr);

    for (int id : {0, 16, 99}) {
        std::unique_ptr<DataBlock> none = std::make_unique<DataBlock>();
        EXPECT_FALSE(CChipCommand::copyCommand(id, none)) << id;
        EXPECT_EQ(none, nullptr);
    }
}

TEST(Pacing, UploadTimeAddsPausesAndLineTime)
{
    // No pages: connect and finish only (42 bytes on the line).
    EXPECT_NEAR(protocol::upload_time::uploadMilliseconds(0, 0),
                1100 + 4480 + 1015 + 42 * 10 * 1000.0 / 19200, 1e-9);
    // Each full page adds 190 ms of pauses and 260 bytes of line time (~135 ms).
    const double perPage = protocol::upload_time::uploadMilliseconds(1, 256) -
                           protocol::upload_time::uploadMilliseconds(0, 0);
    EXPECT_NEAR(perPage, 190 + 260 * 10 * 1000.0 / 19200, 1e-9);
}

}  // namespace
