#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace firmware {

// A byte buffer filled from hex text: base of the address converter, the
// record handlers and the boot-loader command table.
class CAbstractByteHandler {
public:
    virtual ~CAbstractByteHandler() = default;

    // Size of the buffer that allocate() makes.
    virtual int size() const = 0;
    // A new buffer of size() bytes, all 0xFF, in m_data.
    virtual void allocate();

    // Writes the value of each digit pair of hex (a lone last digit on its
    // own) to m_data[offset], m_data[offset + 1], ... Bytes that would fall
    // outside 0..size()-1 are not written.
    void convertHex(std::string_view hex, int offset);

    std::unique_ptr<std::uint8_t[]> m_data;  // null until allocate() and after a hand-over
};

}  // namespace firmware
