#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "firmware/CRecordDispatcher.h"
#include "tests/support/DiagnosticLog.h"
#include "tests/support/FirmwareText.h"

using firmware::CDiagnostic;
using firmware::CRecordDispatcher;
using firmware::DataBlock;
using testsupport::CDiagnosticLog;
using testsupport::makeLines;
using testsupport::recordLine;

namespace {

std::vector<std::uint8_t> bytesOf(const DataBlock& block)
{
    return {block.data.get(), block.data.get() + block.length};
}

int pageOf(const DataBlock& block)
{
    return block.address[0] | (block.address[1] << 8);
}

std::vector<std::uint8_t> run(std::uint8_t first, int n)
{
    std::vector<std::uint8_t> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(static_cast<std::uint8_t>(first + i));
    }
    return v;
}

std::string s2(std::uint32_t address, const std::vector<std::uint8_t>& data)
{
    return recordLine('2', address, 6, data);
}

TEST(RecordDispatcher, GathersConsecutiveRecordsOfOnePage)
{
    CRecordDispatcher image(makeLines({s2(0x010010, run(0, 16)), s2(0x010020, run(16, 16))}));
    ASSERT_EQ(image.blockCount(2), 1);
    const DataBlock& page = *image.getBlock(2, 0);
    EXPECT_EQ(page.length, 256);
    EXPECT_EQ(page.recordCount, 2);
    EXPECT_EQ(page.address[0], 0x00);
    EXPECT_EQ(page.address[1], 0x01);
    std::vector<std::uint8_t> expected(256, 0xFF);
    for (int i = 0; i < 32; ++i) {
        expected[0x10 + i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(bytesOf(page), expected);
    EXPECT_EQ(image.getBlock(2, 1), nullptr);
}

TEST(RecordDispatcher, OpensANewPageWheneverThePageTextChanges)
{
    // 0x0100, 0x0101, 0x0100 again; then the same page in two letter cases.
    CRecordDispatcher image(makeLines({s2(0x010000, {1}), s2(0x010100, {2}), s2(0x010001, {3}),
                                       "S204ABCD00"
                                       "FF",
                                       "S204abCD01"
                                       "FF"}));
    ASSERT_EQ(image.blockCount(2), 5);
    EXPECT_EQ(pageOf(*image.getBlock(2, 0)), 0x0100);
    EXPECT_EQ(pageOf(*image.getBlock(2, 1)), 0x0101);
    const DataBlock& third = *image.getBlock(2, 2);
    EXPECT_EQ(pageOf(third), 0x0100);
    EXPECT_EQ(third.data[0], 0xFF);  // filled afresh, not the first block's 1
    EXPECT_EQ(third.data[1], 3);
    EXPECT_EQ(pageOf(*image.getBlock(2, 3)), 0xABCD);
    EXPECT_EQ(pageOf(*image.getBlock(2, 4)), 0xABCD);
}

TEST(RecordDispatcher, RecordWithoutDataOpensAPageAndCounts)
{
    CRecordDispatcher image(makeLines({"S2040123456F"}));
    ASSERT_EQ(image.blockCount(2), 1);
    EXPECT_EQ(image.getBlock(2, 0)->recordCount, 1);
    EXPECT_EQ(bytesOf(*image.getBlock(2, 0)), std::vector<std::uint8_t>(256, 0xFF));
}

TEST(RecordDispatcher, MakesOneBlockPerS0S1S9Record)
{
    CRecordDispatcher image(makeLines({recordLine('0', 0, 4, {'H', 'i'}), "S1060123AABB7F",
                                       recordLine('1', 0x4567, 4, {9}), "S9030000FC",
                                       recordLine('9', 0x1000, 4, {7, 8}), "S5030001FB"}));
    EXPECT_EQ(image.blockCount(2), 0);
    EXPECT_EQ(image.getBlock(2, 0), nullptr);
    ASSERT_EQ(image.blockCount(0), 1);
    EXPECT_EQ(bytesOf(*image.getBlock(0, 0)), (std::vector<std::uint8_t>{'H', 'i'}));
    ASSERT_EQ(image.blockCount(1), 2);
    const DataBlock& first = *image.getBlock(1, 0);
    EXPECT_EQ(bytesOf(first), (std::vector<std::uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(first.address[0], 0x23);
    EXPECT_EQ(first.address[1], 0x01);
    EXPECT_EQ(first.recordCount, 0);
    EXPECT_EQ(pageOf(*image.getBlock(1, 1)), 0x4567);
    ASSERT_EQ(image.blockCount(9), 1);  // the 10-character S9 is not a record
    EXPECT_EQ(bytesOf(*image.getBlock(9, 0)), (std::vector<std::uint8_t>{7, 8}));
    EXPECT_EQ(image.blockCount(5), 0);
}

TEST(RecordDispatcher, OddDigitCountOfABlockRecordDropsTheLoneDigit)
{
    CRecordDispatcher image(makeLines({"S1050123AAB7F"}));
    ASSERT_EQ(image.blockCount(1), 1);
    EXPECT_EQ(image.getBlock(1, 0)->length, 1);
    EXPECT_EQ(image.getBlock(1, 0)->data[0], 0xAA);
}

TEST(RecordDispatcher, BadTypeOrIndexGivesNull)
{
    CRecordDispatcher image(makeLines({s2(0, {1})}));
    for (auto [type, index] : {std::pair{2, -1}, {2, 1}, {-1, 0}, {10, 0}, {1000, 0}}) {
        EXPECT_EQ(image.getBlock(type, index), nullptr) << type << "," << index;
    }
    EXPECT_NE(image.getBlock(2, 0), nullptr);
    CRecordDispatcher empty(makeLines({}));
    for (int type = 0; type < 10; ++type) {
        EXPECT_EQ(empty.getBlock(type, 0), nullptr);
    }
    CRecordDispatcher none(nullptr);
    EXPECT_EQ(none.getBlock(2, 0), nullptr);
}

// Data running past a page end continue at offset 0 of the next page, as if
// a separate record for that page followed.
TEST(RecordDispatcher, RecordOverAPageEndContinuesOnTheNextPage)
{
    CDiagnosticLog diagnostics;
    CRecordDispatcher image(makeLines({s2(0x01FFF0, run(0, 32)), s2(0x020010, run(100, 4)),
                                       s2(0x03FFFE, run(0, 4)), s2(0x040100, {1})}),
                            &diagnostics);
    ASSERT_EQ(image.blockCount(2), 5);
    const DataBlock& first = *image.getBlock(2, 0);
    const DataBlock& second = *image.getBlock(2, 1);
    EXPECT_EQ(pageOf(first), 0x01FF);
    EXPECT_EQ(pageOf(second), 0x0200);
    EXPECT_EQ(first.recordCount, 1);
    EXPECT_EQ(second.recordCount, 2);  // the continuation and the record after it
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first.data[0xF0 + i], i);
        EXPECT_EQ(second.data[i], 16 + i);
    }
    EXPECT_EQ(second.data[0x10], 100);
    EXPECT_EQ(pageOf(*image.getBlock(2, 2)), 0x03FF);
    const DataBlock& fourth = *image.getBlock(2, 3);
    EXPECT_EQ(pageOf(fourth), 0x0400);
    EXPECT_EQ(fourth.data[0], 2);
    EXPECT_EQ(fourth.data[1], 3);
    EXPECT_EQ(fourth.recordCount, 1);
    EXPECT_EQ(pageOf(*image.getBlock(2, 4)), 0x0401);
    ASSERT_GE(diagnostics.seen.size(), 2u);
    EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::SplitRecord);
    EXPECT_EQ(diagnostics.seen[0].line, 1);
    EXPECT_EQ(diagnostics.seen[0].other, 0x0200);
}

// The continuation writes the next page number in upper case; a lower-case
// file that names that page next still fills the same page. Only the text the
// reader made up is compared without letter case: two ordinary records that
// name one page in two cases still give two pages.
TEST(RecordDispatcher, ContinuedPageJoinsTheNextRecordInAnyLetterCase)
{
    const auto lower = [](std::string line) {
        for (char& c : line) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return line;
    };
    // Page 0x01AA ("AA01") is opened by the continuation of the first record;
    // the second and third name it "aa01", the fourth "AA01".
    CDiagnosticLog diagnostics;
    CRecordDispatcher image(
        makeLines({lower(s2(0x01A9F8, run(0, 16))), lower(s2(0x01AA08, run(50, 4))),
                   lower(s2(0x01AA10, run(60, 2))), s2(0x01AA20, {70})}),
        &diagnostics);
    ASSERT_EQ(image.blockCount(2), 3);
    EXPECT_EQ(pageOf(*image.getBlock(2, 0)), 0x01A9);
    const DataBlock& continued = *image.getBlock(2, 1);
    EXPECT_EQ(pageOf(continued), 0x01AA);
    EXPECT_EQ(continued.recordCount, 3);  // the continuation, then two records
    std::vector<std::uint8_t> expected(256, 0xFF);
    for (int i = 0; i < 8; ++i) {
        expected[i] = static_cast<std::uint8_t>(8 + i);
    }
    for (int i = 0; i < 4; ++i) {
        expected[0x08 + i] = static_cast<std::uint8_t>(50 + i);
    }
    expected[0x10] = 60;
    expected[0x11] = 61;
    EXPECT_EQ(bytesOf(continued), expected);
    const DataBlock& again = *image.getBlock(2, 2);
    EXPECT_EQ(pageOf(again), 0x01AA);
    EXPECT_EQ(again.data[0x20], 70);
    EXPECT_EQ(again.data[0x00], 0xFF);
    ASSERT_EQ(diagnostics.seen.size(), 1u);
    EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::SplitRecord);
    EXPECT_EQ(diagnostics.seen[0].other, 0x01AA);

    // A record that names the continued page as the continuation wrote it
    // joins it as well.
    CRecordDispatcher mixed(makeLines({lower(s2(0x01A9F8, run(0, 16))), s2(0x01AA08, {1})}));
    EXPECT_EQ(mixed.blockCount(2), 2);
}

TEST(RecordDispatcher, DataPastTheLastPageAreDroppedAndReported)
{
    CDiagnosticLog diagnostics;
    // A line several pages long starting near the top of the address space.
    std::vector<std::uint8_t> data(3 * 256, 0x5A);
    CRecordDispatcher image(makeLines({s2(0xFFFF80, data)}), &diagnostics);
    ASSERT_EQ(image.blockCount(2), 1);
    EXPECT_EQ(pageOf(*image.getBlock(2, 0)), 0xFFFF);
    EXPECT_EQ(image.getBlock(2, 0)->data[0x80], 0x5A);
    ASSERT_EQ(diagnostics.seen.size(), 1u);
    EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::BytesDropped);
    EXPECT_EQ(diagnostics.seen[0].value, 3 * 256 - 0x80);
    EXPECT_EQ(diagnostics.seen[0].line, 1);
}

TEST(RecordDispatcher, LongRecordSpansManyPages)
{
    std::vector<std::uint8_t> data(5 * 256 + 7);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    CRecordDispatcher image(makeLines({s2(0x0000F9, data)}));
    ASSERT_EQ(image.blockCount(2), 6);
    std::size_t k = 0;
    for (int p = 0; p < 6; ++p) {
        const DataBlock& page = *image.getBlock(2, p);
        EXPECT_EQ(pageOf(page), p);
        for (int off = (p == 0 ? 0xF9 : 0); off < 256 && k < data.size(); ++off) {
            ASSERT_EQ(page.data[off], data[k++]) << "page " << p << " offset " << off;
        }
    }
    EXPECT_EQ(k, data.size());
}

TEST(RecordDispatcher, ReportsWhatTheDecodingDrops)
{
    CDiagnosticLog diagnostics;
    std::string badSum = s2(0x000000, {1, 2});
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    CRecordDispatcher image(makeLines({"hello", s2(0x000010, {3}), recordLine('5', 1, 4, {0}),
                                       badSum, "S2060000ZZ0000"}),
                            &diagnostics);
    ASSERT_EQ(diagnostics.seen.size(), 5u);
    EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::NotRecord);
    EXPECT_EQ(diagnostics.seen[0].line, 1);
    EXPECT_EQ(diagnostics.seen[1].kind, CDiagnostic::IgnoredType);
    EXPECT_EQ(diagnostics.seen[1].line, 3);
    EXPECT_EQ(diagnostics.seen[1].value, 5);
    EXPECT_EQ(diagnostics.seen[2].kind, CDiagnostic::BadChecksum);
    EXPECT_EQ(diagnostics.seen[2].line, 4);
    EXPECT_EQ(diagnostics.seen[3].kind, CDiagnostic::BadChecksum);
    EXPECT_EQ(diagnostics.seen[3].line, 5);
    EXPECT_EQ(diagnostics.seen[3].value, -1);
    // "ZZ" reads as offset 0, where the record of line 4 wrote.
    EXPECT_EQ(diagnostics.seen[4].kind, CDiagnostic::Overwritten);
    EXPECT_EQ(diagnostics.seen[4].line, 5);
    EXPECT_EQ(diagnostics.seen[4].value, 1);
    EXPECT_EQ(image.blockCount(2), 1);  // the bad checksum does not stop its data
    EXPECT_EQ(image.getBlock(2, 0)->recordCount, 3);
}

// A line that holds a record where none is read is named with the column
// of its mark; the image is the same as without the line.
TEST(RecordDispatcher, ReportsRecordsThatAreNotReadAsRecords)
{
    const std::string page = s2(0x000100, {1, 2, 3});
    struct Case {
        std::string line;
        int column;  // 0: an ordinary line that is not a record
        char mark;
    };
    const std::vector<Case> cases{
        {"   " + page, 4, 'S'},           {"\t" + page, 2, 'S'},
        {"\xEF\xBB\xBF" + page, 4, 'S'},  {"line 7: " + page, 9, 'S'},
        {"T" + page.substr(1), 1, 'T'},   {"  s" + page.substr(1), 3, 's'},
        {"   S9030000FC", 0, 0},           // shorter than a record from its mark
        {"# S2 data follow below", 0, 0},  // no hex digits after the type
        {"7" + page.substr(1), 0, 0},      // a digit is no mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CDiagnosticLog diagnostics;
        CRecordDispatcher image(makeLines({c.line}), &diagnostics);
        ASSERT_EQ(diagnostics.seen.size(), 1u);
        EXPECT_EQ(image.blockCount(2), 0);
        if (c.column == 0) {
            EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::NotRecord);
            continue;
        }
        EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::MisplacedRecord);
        EXPECT_EQ(diagnostics.seen[0].value, c.column);
        EXPECT_EQ(diagnostics.seen[0].other, c.mark << 8 | '2');
    }
}

// Bytes given twice within one page are counted once per record that gives
// them again; a page opened anew starts with none given.
TEST(RecordDispatcher, ReportsBytesThatALaterRecordOverwrites)
{
    CDiagnosticLog diagnostics;
    CRecordDispatcher image(
        makeLines({s2(0x000100, run(0, 16)), s2(0x000104, run(0, 4)), s2(0x000120, run(0, 4)),
                   s2(0x000200, run(0, 4)), s2(0x000100, run(0, 8))}),
        &diagnostics);
    ASSERT_EQ(diagnostics.seen.size(), 1u);
    EXPECT_EQ(diagnostics.seen[0].kind, CDiagnostic::Overwritten);
    EXPECT_EQ(diagnostics.seen[0].line, 2);
    EXPECT_EQ(diagnostics.seen[0].value, 4);
    EXPECT_EQ(diagnostics.seen[0].other, 0x0001);
    EXPECT_EQ(image.blockCount(2), 3);
}

}  // namespace
