// The cipher tools' text: enciphering is the inverse of the reader's
// deciphering, and what is accepted reads alike as .mot and as .moc.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cipher/CipherText.h"
#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "tests/support/FirmwareText.h"

using cli::cipherRefusal;
using cli::decipherText;
using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::DataBlock;
using firmware::encipherText;

namespace {

// Every block of every type, as text: type, index, address, count, data.
std::vector<std::string> imageOf(const std::string& path)
{
    CFirmwareFile file(path);
    file.readLines();
    const CRecordDispatcher image(file.releaseLines());
    std::vector<std::string> blocks;
    for (int type = 0; type < CRecordDispatcher::kTypes; ++type) {
        for (int i = 0; const DataBlock* b = image.getBlock(type, i); ++i) {
            std::string text = std::to_string(type) + " " + std::to_string(i) + " " +
                               std::to_string(b->recordCount) + " ";
            text.append(reinterpret_cast<const char*>(b->address.get()), 2);
            text.append(reinterpret_cast<const char*>(b->data.get()),
                        static_cast<std::size_t>(b->length));
            blocks.push_back(text);
        }
    }
    return blocks;
}

// The plain text as .mot, its enciphered form as .moc: both read alike,
// and the stored form deciphers to the plain text byte for byte.
void expectRoundTrip(const std::string& plain)
{
    ASSERT_FALSE(cipherRefusal(plain)) << cipherRefusal(plain)->text;
    const std::string stored = encipherText(plain);
    ASSERT_FALSE(cipherRefusal(stored)) << "the stored form is accepted as well";
    EXPECT_EQ(decipherText(stored), plain);

    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("f.mot"), plain);
    testsupport::writeFile(dir.file("f.moc"), stored);
    EXPECT_EQ(imageOf(dir.file("f.moc")), imageOf(dir.file("f.mot")));
}

std::vector<std::uint8_t> counting(int n)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    }
    return out;
}

TEST(CipherText, TheExampleIsItsEncipheredFormAndBack)
{
    const std::string plain = testsupport::readFile(TARNEL_EXAMPLES "/example.mot");
    const std::string stored = testsupport::readFile(TARNEL_EXAMPLES "/example.moc");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(encipherText(plain), stored);
    EXPECT_EQ(decipherText(stored), plain);
    expectRoundTrip(plain);
}

struct RoundTripCase {
    const char* name;
    std::string plain;
};
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class CipherRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CipherRoundTrip, ReadsAlikeAndComesBackByteForByte)
{
    expectRoundTrip(GetParam().plain);
}

std::string generated(const testsupport::SRecordOptions& options)
{
    return testsupport::writeS2Records({{0x010000, counting(700)}, {0x01F0F0, counting(40)}},
                                       options);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CipherRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", ""}, RoundTripCase{"CrLf", generated({32, "Kora", "\r\n"})},
        RoundTripCase{"Lf", generated({16, "Kora", "\n"})},
        RoundTripCase{"LongLines", generated({250, "", "\r\n"})},
        RoundTripCase{"NoLastLineEnd", testsupport::recordLine('2', 0x010000, 6, counting(16))},
        RoundTripCase{"MixedLineEnds", testsupport::recordLine('0', 0, 4, counting(3)) + "\n" +
                                           testsupport::recordLine('2', 0x010000, 6, counting(9)) +
                                           "\r\n" + "S9030000FC"},
        RoundTripCase{"EmptyLinesAtTheEnd", generated({32, "x", "\r\n"}) + "\r\n\n\r\n"},
        RoundTripCase{"ShortLastLine", generated({32, "", "\r\n"}) + "S9"},
        RoundTripCase{"LowerCaseAndNotRecords",
                      "s2140100000a0b0c0d0e0f101112131415161718191a0c\r\nNotARecordAtAll\r\n"
                      "S214010010AABBCCDDEEFF00112233445566778899AA00\r\n"},
        RoundTripCase{"OnlyLineEnds", "\r\n\r\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts made at random of the characters that matter (line ends, short
// lines, record marks): every one accepted comes back and reads alike.
TEST(CipherText, EveryAcceptedTextComesBackAndReadsAlike)
{
    std::mt19937 random(20261224);
    const std::string pieces[] = {"S2140100", "00112233",    "S9030000FC", "\r\n",
                                  "\n",       "S1",          "AbZz09",     "S00600004844521B",
                                  "\r",       "S804000000FB"};
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            text += pieces[random() % std::size(pieces)];
        }
        if (cipherRefusal(text)) {
            continue;
        }
        ++accepted;
        SCOPED_TRACE(testing::PrintToString(text));
        expectRoundTrip(text);
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(accepted, 50) << "the pieces make enough accepted texts";
}

struct RefusalCase {
    const char* name;
    std::string text;
    int line;
    const char* message;  // a part of it
};
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CipherRefused : public ::testing::TestWithParam<RefusalCase> {};

// Refused in either direction: the stored form of a text has its line ends
// and its characters outside the alphabet in the same places.
TEST_P(CipherRefused, NamesTheLine)
{
    const RefusalCase& c = GetParam();
    for (const std::string& text : {c.text, firmware::encipherText(c.text)}) {
        const auto refusal = cipherRefusal(text);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->line, c.line) << refusal->text;
        EXPECT_NE(refusal->text.find(c.message), std::string::npos) << refusal->text;
    }
}

const std::string kRecord = "S00600004844521B";

INSTANTIATE_TEST_SUITE_P(
    Texts, CipherRefused,
    ::testing::Values(
        RefusalCase{"Space", kRecord + "\r\nS2 1\r\n", 2, "column 3: a space is not one of"},
        RefusalCase{"Tab", kRecord + "\t\r\n", 1, "column 17: a tab"},
        RefusalCase{"Nul", kRecord + "\r\n" + kRecord + "\r\n" + std::string(1, '\0') + "\r\n", 3,
                    "a NUL byte"},
        RefusalCase{"Punctuation", kRecord + "\r\n" + kRecord + "\r\n#comment\r\n", 3,
                    "the character '#'"},
        RefusalCase{"EightBit",
                    "S0\xE8"
                    "0600004844521B\r\n",
                    1, "the byte 0xE8"},
        RefusalCase{"LoneCr", kRecord + "\r" + kRecord + "\r\n", 1, "a CR without LF"},
        RefusalCase{"CrCrLf", kRecord + "\r\n" + kRecord + "\r\r\n", 2, "a CR without LF"},
        RefusalCase{"CrAtTheEnd", kRecord + "\r\n" + kRecord + "\r", 2, "a CR without LF"},
        RefusalCase{"EmptyLineBetweenRecords", kRecord + "\r\n\r\n" + kRecord + "\r\n", 2,
                    "an empty line ends the reading of an enciphered file"},
        RefusalCase{"EmptyFirstLine", "\n" + kRecord + "\n", 1, "an empty line"},
        RefusalCase{"ShortLineBetweenRecords", kRecord + "\r\nS9\r\n" + kRecord, 2,
                    "a line shorter than 6 characters"},
        RefusalCase{"ShortLineBeforeALoneCr", "S9\r\n\rS0", 1, "a line shorter than 6"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
