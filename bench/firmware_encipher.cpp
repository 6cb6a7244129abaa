// Enciphers a plain firmware file into its .moc form: firmware-encipher IN OUT.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/FirmwareText.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: firmware-encipher IN.mot OUT.moc\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "firmware-encipher: cannot read %s\n", argv[1]);
        return 3;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        testsupport::writeFile(argv[2], firmware::encipherText(text.str()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "firmware-encipher: %s\n", e.what());
        return 3;
    }
    return 0;
}
