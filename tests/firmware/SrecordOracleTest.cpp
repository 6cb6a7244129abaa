// srec_cat (Debian's srecord) writes random binaries as S-records; reading
// them back must give exactly the binary, 0xFF everywhere else.
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/Process.h"

using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

constexpr std::size_t kSpace = 1 << 20;  // addresses used by the test

struct Layout {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::size_t>> segments;  // address, length
    int lineLength;
    bool crlf;
    bool lowerCase = false;  // the whole file in lower case, hex digits and 's' too
};

std::vector<std::uint8_t> imageOf(const std::string& path)
{
    CFirmwareFile file(path);
    file.readLines();
    CRecordDispatcher image(file.releaseLines());
    std::vector<std::uint8_t> memory(kSpace, 0xFF);
    for (int i = 0; const DataBlock* page = image.getBlock(2, i); ++i) {
        const std::size_t base =
            static_cast<std::size_t>(page->address[0] | (page->address[1] << 8)) * 256;
        EXPECT_LT(base, kSpace);
        if (base < kSpace) {
            std::copy(page->data.get(), page->data.get() + page->length, memory.begin() + base);
        }
    }
    return memory;
}

TEST(SrecordOracle, ImageEqualsTheBinaryForPlainAndEncipheredFiles)
{
    const Layout layouts[] = {
        {"aligned", {{0x000000, 4096}}, 46, true},
        {"unaligned", {{0x0010F3, 3001}}, 46, true},
        {"short lines", {{0x020007, 777}}, 16, false},
        {"long lines", {{0x0300FF, 5000}}, 255, true},
        // Records over page ends into pages whose numbers hold letters.
        {"long lines in lower case", {{0x0A00FF, 5000}}, 255, true, true},
        {"segments",
         {{0x000100, 256}, {0x004081, 1000}, {0x0A0FFE, 3}, {0x0B0000, 70000}},
         80,
         true},
    };
    std::mt19937 random(11);
    testsupport::TempDir dir;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<std::uint8_t> expected(kSpace, 0xFF);
        std::vector<std::string> command{SREC_CAT};
        for (std::size_t s = 0; s < layout.segments.size(); ++s) {
            const auto [address, length] = layout.segments[s];
            std::string bytes(length, 0);
            for (std::size_t i = 0; i < length; ++i) {
                bytes[i] = static_cast<char>(random());
                expected[address + i] = static_cast<std::uint8_t>(bytes[i]);
            }
            const std::string bin = dir.file("seg" + std::to_string(s) + ".bin");
            testsupport::writeFile(bin, bytes);
            command.insert(command.end(), {bin, "-binary", "-offset", std::to_string(address)});
        }
        const std::string mot = dir.file("fw.mot");
        command.insert(command.end(), {"-o", mot, "-motorola", "-address-length=3",
                                       "-line-length=" + std::to_string(layout.lineLength)});
        if (layout.crlf) {
            command.push_back("-crlf");
        }
        const testsupport::ProgramRun srecCat = testsupport::runProgram(command);
        ASSERT_EQ(srecCat.exitCode, 0) << srecCat.err;
        if (layout.lowerCase) {
            std::string text = testsupport::readFile(mot);
            for (char& c : text) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            testsupport::writeFile(mot, text);
        }

        const std::vector<std::uint8_t> plain = imageOf(mot);
        EXPECT_TRUE(plain == expected) << "plain image differs";
        const std::string moc = dir.file("fw.moc");
        testsupport::writeFile(moc, firmware::encipherText(testsupport::readFile(mot)));
        EXPECT_TRUE(imageOf(moc) == expected) << "enciphered image differs";
    }
}

}  // namespace
