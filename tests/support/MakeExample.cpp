// Writes the bundled example firmware: DIR/example.mot and its enciphered
// twin DIR/example.moc.
#include <cstdio>
#include <string>

#include "tests/support/FirmwareText.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-example DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Three pages of code at 0x010000 and a small table at 0x01F080 (unaligned,
    // so one record runs over a page end) with a deterministic pattern.
    testsupport::Segment code{0x010000, {}};
    for (int i = 0; i < 3 * 256; ++i) {
        code.bytes.push_back(static_cast<std::uint8_t>((i * 37 + (i / 256) * 101 + 11) & 0xFF));
    }
    testsupport::Segment table{0x01F0F0, {}};
    for (int i = 0; i < 40; ++i) {
        table.bytes.push_back(static_cast<std::uint8_t>(i));
    }
    testsupport::SRecordOptions options;
    options.header = "Kora example firmware 1.0";
    const std::string text = testsupport::writeS2Records({code, table}, options);
    testsupport::writeFile(dir + "/example.mot", text);
    testsupport::writeFile(dir + "/example.moc", firmware::encipherText(text));
    return 0;
}
