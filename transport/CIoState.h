#pragma once

#include <cstdint>

namespace transport {

// Base of the line-state objects a channel takes and fills.
class CIoState {
public:
    virtual ~CIoState() = default;
};

// Character format of a serial line. Parity code 0 none, 1 odd, 2 even,
// 3 mark, 4 space; stop-bit code 0 one, 2 two (1, one and a half, is not
// available on Linux).
class CSerialCommState : public CIoState {
public:
    CSerialCommState() = default;
    CSerialCommState(std::uint32_t baudRate, std::uint8_t byteSize, std::uint8_t parity,
                     std::uint8_t stopBits)
        : m_baudRate(baudRate), m_byteSize(byteSize), m_parity(parity), m_stopBits(stopBits)
    {
    }

    std::uint32_t m_baudRate = 0;
    std::uint8_t m_byteSize = 0;
    std::uint8_t m_parity = 0;
    std::uint8_t m_stopBits = 0;
};

}  // namespace transport
