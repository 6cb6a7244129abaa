#pragma once

#include <cstddef>
#include <cstdint>

namespace indicator {

// Reads a memory buffer front to back, checking the remaining length
// before every read: a read past the end fails and leaves the reader at the
// end, so a truncated file can never make the caller read outside it.
class CByteReader {
public:
    CByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos == m_size; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    const std::uint8_t* here() const { return m_data + m_pos; }

    bool readByte(std::uint8_t& value)
    {
        if (m_pos >= m_size) {
            return false;
        }
        value = m_data[m_pos++];
        return true;
    }
    bool readU16(int& value)  // little-endian
    {
        if (remaining() < 2) {
            return fail();
        }
        value = m_data[m_pos] | (m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }
    bool skip(std::size_t count)
    {
        if (remaining() < count) {
            return fail();
        }
        m_pos += count;
        return true;
    }

private:
    bool fail()
    {
        m_pos = m_size;
        return false;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace indicator
