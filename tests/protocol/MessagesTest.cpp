// The error vocabulary: every id with its text as the tool shows it, and the
// string table serving the same numbers with the same texts.
#include <string>

#include <gtest/gtest.h>

#include "protocol/Messages.h"
#include "res/StringTable.h"

namespace {

struct MessageRow {
    int id;
    const char* text;
};

constexpr MessageRow kMessages[] = {
    {102, "Tarnel error"},
    {103, "Could not connect to device."},
    {104, "Could not get port state."},
    {105, "Invalid pointer passed to method."},
    {106, "Could not create page buffer."},
    {107, "Could not seize resources."},
    {108, "Could not open port."},
    {109, "Program is already running."},
    {110, "Could not set port timeout."},
    {111, "Timeout error"},
    {112, "Bytes written inconsistent with desired write."},
    {113, "No firmware pages to upload."},
    {114, "The transfer was held up: upload again."},
};

TEST(Messages, EveryIdHasItsTextAndTheStringTableTheSame)
{
    for (const MessageRow& row : kMessages) {
        EXPECT_EQ(protocol::messages::messageText(row.id), row.text) << row.id;
        EXPECT_EQ(res::loadString(row.id), row.text) << row.id;
    }
    EXPECT_EQ(protocol::messages::IDS_CANNOT_CONNECT, 103);
    EXPECT_EQ(protocol::messages::IDS_TIMEOUT, 111);
    EXPECT_EQ(protocol::messages::IDS_NO_PAGES, 113);
    EXPECT_EQ(protocol::messages::IDS_HELD_UP, 114);
    EXPECT_EQ(static_cast<int>(res::IDS_WRITE_INCONSISTENT),
              protocol::messages::IDS_WRITE_INCONSISTENT);
}

TEST(Messages, NumbersOutsideTheVocabularyHaveNoText)
{
    for (const int id : {0, -1, 101, 115, 32771, 57344}) {
        EXPECT_TRUE(protocol::messages::messageText(id).empty()) << id;
    }
    // The string table still has its prompts and titles.
    EXPECT_EQ(res::loadString(res::IDS_APP_TITLE), "Tarnel");
    EXPECT_EQ(res::tooltipOf(res::IDS_PROMPT_UPLOAD), "Upload");
    EXPECT_TRUE(res::loadString(115).empty());
}

}  // namespace
