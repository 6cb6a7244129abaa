#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "firmware/CTextError.h"
#include "firmware/CVigenere.h"
#include "tests/support/FirmwareText.h"

using firmware::CTextError;
using firmware::CVigenere;

namespace {

std::string decoded(std::string text)
{
    const std::int32_t n = static_cast<std::int32_t>(text.size());
    CVigenere().decode(text.data(), n);
    return text;
}

// The lookup tables behind decode give what the square's scans give.
TEST(Vigenere, TablesEqualTheRowAndColumnScansOnAllPairs)
{
    const CVigenere cipher;
    for (int row = 0; row < CVigenere::kSize; ++row) {
        const auto& table = cipher.decodeTable(row);
        std::set<char> plains;
        for (char c : CVigenere::kAlphabet) {
            const char plain = cipher.codeDecode(row, c);
            ASSERT_EQ(table[static_cast<unsigned char>(c)], plain)
                << "row " << row << " char " << c;
            plains.insert(plain);
        }
        EXPECT_EQ(plains.size(), 62u);
        for (int byte = 0; byte < 256; ++byte) {
            if (CVigenere::kAlphabet.find(static_cast<char>(byte)) == std::string_view::npos) {
                EXPECT_EQ(table[byte], 0) << "row " << row << " byte " << byte;
            }
        }
    }
}

TEST(Vigenere, RowsAndColumnsFollowTheSquare)
{
    const CVigenere cipher;
    const auto& square = CVigenere::square();
    EXPECT_EQ(square[0][0], 'B');
    EXPECT_EQ(square[0][61], 'A');
    EXPECT_EQ(square[60][0], '9');
    EXPECT_EQ(std::string_view(square[61].data(), 62), CVigenere::kAlphabet);
    EXPECT_EQ(cipher.findRow('A'), 61);
    EXPECT_EQ(cipher.findRow('B'), 0);
    EXPECT_EQ(cipher.findRow('9'), 60);
    EXPECT_EQ(cipher.codeDecode(cipher.findRow('C'), '5'), '3');
    EXPECT_EQ(cipher.codeDecode(cipher.findRow('C'), 'S'), 'Q');
    EXPECT_EQ(cipher.codeDecode(cipher.findRow('A'), 'x'), 'x');
    try {
        cipher.findRow('-');
        FAIL() << "no error";
    } catch (const CTextError& e) {
        EXPECT_STREQ(e.what(), "vigenére findRow(): row not found");
    }
}

// decode goes sixteen characters at a time where it can; whatever the line
// lengths it must give what the walk with the square's scans gives, and stop
// at the same character when one is outside the alphabet.
TEST(Vigenere, FastWalkEqualsTheScanWalkOnRandomText)
{
    std::mt19937 random(7);
    const CVigenere cipher;
    for (int lineEndOneIn : {3, 30, 300}) {
        for (int round = 0; round < 30; ++round) {
            std::string text;
            for (int i = 0; i < 700; ++i) {
                if (random() % lineEndOneIn == 0) {
                    text += random() % 2 ? '\r' : '\n';
                } else {
                    text += CVigenere::kAlphabet[random() % 62];
                }
            }
            const bool withBadCharacter = round % 3 == 0;
            if (withBadCharacter) {
                text[random() % text.size()] = '.';
            }
            SCOPED_TRACE(testing::Message() << "one in " << lineEndOneIn << " round " << round);
            std::string fast = text;
            std::string slow = text;
            bool fastThrew = false;
            bool slowThrew = false;
            try {
                cipher.decode(fast.data(), static_cast<std::int32_t>(fast.size()));
            } catch (const CTextError&) {
                fastThrew = true;
            }
            try {
                cipher.applyKey(slow.data(), static_cast<std::int32_t>(slow.size()),
                                &CVigenere::codeDecode);
            } catch (const CTextError&) {
                slowThrew = true;
            }
            EXPECT_EQ(fastThrew, withBadCharacter);
            EXPECT_EQ(slowThrew, withBadCharacter);
            ASSERT_EQ(fast, slow);
        }
    }
}

TEST(Vigenere, KeyRunsOnAcrossLinesAndSkipsLineEnds)
{
    // Under the key "Kolpa58Tzu71qe", enciphering "A"s shows the key itself.
    const std::string plain = "AAAAAAA\r\nAAAAAAA\r\nAAAAA\n";
    const std::string stored = firmware::encipherText(plain);
    EXPECT_EQ(stored, "Kolpa58\r\nTzu71qe\r\nKolpa\n");
    EXPECT_EQ(decoded(stored), plain);
}

TEST(Vigenere, NulStopsTheWalkAndZeroLengthChangesNothing)
{
    std::string text = firmware::encipherText("S1S1") + std::string(1, '\0') + "Kolp";
    EXPECT_EQ(decoded(text), std::string("S1S1") + std::string(1, '\0') + "Kolp");
    std::string untouched = "Kolp";
    const std::int32_t zero = 0;
    CVigenere().decode(untouched.data(), zero);
    EXPECT_EQ(untouched, "Kolp");
}

TEST(Vigenere, CharacterOutsideTheAlphabetRaisesTheColumnText)
{
    for (const char* text : {"S1 23", "S1\t23", "S1-23",
                             "S1\xE8"
                             "23"}) {
        SCOPED_TRACE(text);
        try {
            decoded(text);
            FAIL() << "no error";
        } catch (const CTextError& e) {
            EXPECT_STREQ(e.what(), "vegenère:codeDecode: could not find column");
        }
    }
}

}  // namespace
