#include "firmware/CRecordLine.h"

namespace firmware {

namespace {

std::int32_t typeOf(char c)
{
    if (c < '0' || c > '9') {
        return 0;  // atoi of a non-digit
    }
    const int digit = c - '0';
    return (digit <= 2 || digit == 9) ? digit : -1;
}

}  // namespace

CRecordLine::CRecordLine(std::string_view text, std::int32_t lineNumber)
    : m_text(text), m_lineNumber(lineNumber)
{
    if (text.size() < kMinLength || (text[0] != 'S' && text[0] != 's')) {
        return;
    }
    m_type = typeOf(text[1]);
    m_addressText[0] = text[6];
    m_addressText[1] = text[7];
    m_addressText[2] = text[4];
    m_addressText[3] = text[5];
    std::size_t dataStart = 8;
    if (m_type == 2) {
        m_lowByteText[0] = text[8];
        m_lowByteText[1] = text[9];
        dataStart = 10;
    }
    m_dataText = text.data() + dataStart;
    m_dataDigits = static_cast<std::int32_t>(text.size() - dataStart - 2);
}

}  // namespace firmware
