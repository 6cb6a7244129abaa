#include "firmware/HexDigits.h"

#include <array>
#include <cstdlib>

namespace firmware {

namespace hex {
namespace {

struct Tables {
    std::array<std::uint8_t, 65536> pairs{};
    std::array<std::uint8_t, 256> singles{};

    Tables()
    {
        for (int a = 0; a < 256; ++a) {
            const char one[2] = {static_cast<char>(a), 0};
            singles[a] = static_cast<std::uint8_t>(std::strtol(one, nullptr, 16));
            for (int b = 0; b < 256; ++b) {
                const char two[3] = {static_cast<char>(a), static_cast<char>(b), 0};
                pairs[(a << 8) | b] = static_cast<std::uint8_t>(std::strtol(two, nullptr, 16));
            }
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

const std::uint8_t* pairTable()
{
    return tables().pairs.data();
}

std::uint8_t pairValue(char first, char second)
{
    return tables()
        .pairs[(static_cast<unsigned char>(first) << 8) | static_cast<unsigned char>(second)];
}

std::uint8_t singleValue(char digit)
{
    return tables().singles[static_cast<unsigned char>(digit)];
}

}  // namespace hex

}  // namespace firmware
