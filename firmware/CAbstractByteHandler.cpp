#include "firmware/CAbstractByteHandler.h"

#include <cstring>

#include "firmware/HexDigits.h"

namespace firmware {

void CAbstractByteHandler::allocate()
{
    const int n = size();
    m_data = std::make_unique_for_overwrite<std::uint8_t[]>(n > 0 ? n : 0);
    if (n > 0) {
        std::memset(m_data.get(), 0xFF, n);
    }
}

void CAbstractByteHandler::convertHex(std::string_view text, int offset)
{
    if (!m_data) {
        return;
    }
    const long limit = size();
    long out = offset;
    std::size_t i = 0;
    if (out < 0) {  // skip the pairs that would land before the buffer
        const std::size_t skip = static_cast<std::size_t>(-out);
        i = skip * 2;
        out = 0;
    }
    const std::uint8_t* pairs = hex::pairTable();
    std::uint8_t* data = m_data.get();
    const std::size_t n = text.size();
    const char* s = text.data();
    for (; i + 1 < n && out < limit; i += 2, ++out) {
        data[out] =
            pairs[(static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1])];
    }
    if (i < n && out < limit) {
        data[out] = hex::singleValue(s[i]);
    }
}

}  // namespace firmware
