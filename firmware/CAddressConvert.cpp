#include "firmware/CAddressConvert.h"

namespace firmware {

std::unique_ptr<std::uint8_t[]> CAddressConvert::convert()
{
    allocate();
    convertHex(m_text, 0);
    return std::move(m_data);
}

}  // namespace firmware
