#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The enciphering of these texts: firmware::encipherText.
#include "firmware/CVigenere.h"
// The files these texts go into: writeFile, TempDir.
#include "tests/support/Files.h"

// Helpers for tests and tools that need firmware files: S-record writing.

namespace testsupport {

// One run of bytes at a 24-bit address.
struct Segment {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

struct SRecordOptions {
    int bytesPerLine = 32;
    std::string header;            // S0 text; none when empty
    std::string lineEnd = "\r\n";  // after every line, the last one included
};

// S0 (header), S2 data records, S8 termination.
std::string writeS2Records(const std::vector<Segment>& segments,
                           const SRecordOptions& options = {});

// One record line of the given type digit with a correct byte count and
// checksum; addressDigits 4 (S0/S1/S9) or 6 (S2).
std::string recordLine(char type, std::uint32_t address, int addressDigits,
                       const std::vector<std::uint8_t>& data);

}  // namespace testsupport

#include <memory>
namespace firmware {
class CLineList;
}
namespace testsupport {
// A line list as the reader would hand it over, one record line per text,
// numbered from 1.
std::unique_ptr<firmware::CLineList> makeLines(const std::vector<std::string>& lines);
}  // namespace testsupport
