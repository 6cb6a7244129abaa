#pragma once

#include <string>
#include <string_view>

#include "firmware/CAbstractByteHandler.h"

namespace firmware {

// Turns an address text of four hex digits (low byte pair first) into the
// two address bytes sent to the instrument.
class CAddressConvert : public CAbstractByteHandler {
public:
    explicit CAddressConvert(std::string_view text) : m_text(text) {}
    int size() const override { return 2; }

    // allocate + convertHex(m_text): the two bytes, handed to the caller.
    // Bytes a short text does not reach stay 0xFF.
    std::unique_ptr<std::uint8_t[]> convert();

    std::string m_text;
};

}  // namespace firmware
