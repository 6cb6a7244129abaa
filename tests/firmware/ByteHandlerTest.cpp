#include <vector>

#include <gtest/gtest.h>

#include "firmware/CAbstractByteHandler.h"
#include "firmware/CAddressConvert.h"
#include "firmware/CRecordLine.h"

using firmware::CAbstractByteHandler;
using firmware::CAddressConvert;
using firmware::CRecordLine;

namespace {

class CBuffer : public CAbstractByteHandler {
public:
    explicit CBuffer(int n) : m_n(n) {}
    int size() const override { return m_n; }
    std::vector<int> bytes() const { return {m_data.get(), m_data.get() + m_n}; }

private:
    int m_n;
};

struct HexCase {
    const char* text;
    int offset;
    int bufferSize;
    std::vector<int> expected;
};

// strtol semantics for each pair, and no byte written outside the buffer.
TEST(ConvertHex, ReadsPairsLikeStrtolAndStaysInsideTheBuffer)
{
    const HexCase cases[] = {
        {"0aFF", 0, 2, {0x0A, 0xFF}},   {"1G", 0, 1, {0x01}},
        {"G1", 0, 1, {0x00}},           {"-1", 0, 1, {0xFF}},
        {" 7", 0, 1, {0x07}},           {"+A", 0, 1, {0x0A}},
        {"ABC", 0, 2, {0xAB, 0x0C}},    {"1234", 1, 3, {0xFF, 0x12, 0x34}},
        {"112233", 1, 2, {0xFF, 0x11}},  // the rest would fall past the end
        {"ABC", 1, 2, {0xFF, 0xAB}},     // lone digit past the end
        {"", 0, 2, {0xFF, 0xFF}},       {"0x", 0, 1, {0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CBuffer buffer(c.bufferSize);
        buffer.allocate();
        buffer.convertHex(c.text, c.offset);
        EXPECT_EQ(buffer.bytes(), c.expected);
    }
}

TEST(ConvertHex, EmbeddedNulEndsThePairsValue)
{
    CBuffer buffer(2);
    buffer.allocate();
    buffer.convertHex(std::string_view("A\0"
                                       "0B",
                                       4),
                      0);
    EXPECT_EQ(buffer.bytes(), (std::vector<int>{0x0A, 0x0B}));
}

TEST(AddressConvert, FirstPairIsTheFirstByteAndShortTextsLeaveFF)
{
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"3412", {0x34, 0x12}},
        {"12", {0x12, 0xFF}},
        {"", {0xFF, 0xFF}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto bytes = CAddressConvert(text).convert();
        EXPECT_EQ((std::vector<int>{bytes[0], bytes[1]}), expected);
    }
}

struct LineCase {
    const char* text;
    int type;
    const char* address;
    const char* lowByte;
    int dataDigits;
    const char* data;
};

TEST(RecordLine, ParsesTypeAddressOffsetAndData)
{
    const LineCase cases[] = {
        {"S2080123450A0B0C7F", 2, "2301", "45", 6, "0A0B0C"},
        {"S1060123AABB7F", 1, "2301", "00", 4, "AABB"},
        {"s1060123AABB7F", 1, "2301", "00", 4, "AABB"},
        {"S00600004844521B", 0, "0000", "00", 6, "484452"},
        {"SX060123AABB7F", 0, "2301", "00", 4, "AABB"},  // a non-digit reads as 0
        {"S2040123456F", 2, "2301", "45", 0, ""},        // exactly 12 characters
        {"S9060123AABB7F", 9, "2301", "00", 4, "AABB"},
        {"S5060123AABB7F", -1, "2301", "00", 4, "AABB"},
        {"S3060123AABB7F", -1, "2301", "00", 4, "AABB"},
        {"S9030000FC", -1, "", "00", 0, nullptr},  // shorter than 12: not a record
        {"X1060123AABB7F", -1, "", "00", 0, nullptr},
        {"", -1, "", "00", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CRecordLine line(c.text, 1);
        EXPECT_EQ(line.m_type, c.type);
        EXPECT_EQ(line.m_dataDigits, c.dataDigits);
        EXPECT_STREQ(line.m_lowByteText, c.lowByte);
        if (c.data == nullptr) {
            EXPECT_FALSE(line.isRecord());
        } else {
            EXPECT_TRUE(line.isRecord());
            EXPECT_EQ(line.addressText(), c.address);
            EXPECT_EQ(line.dataText(), c.data);
        }
    }
}

}  // namespace
