#pragma once

#include <cstdint>
#include <string_view>

namespace firmware {

// One line of a firmware file, parsed when it is made. The text is a view
// into the text buffer of the CLineList that holds the line.
//
// A line is a record when it starts with 'S' or 's' and has at least 12
// characters. The type digit '0', '1', '2' or '9' gives that type, '3' to
// '8' give -1 (ignored), any other character reads as 0.
class CRecordLine {
public:
    static constexpr std::size_t kMinLength = 12;

    CRecordLine(std::string_view text, std::int32_t lineNumber);

    // Starts with S/s and is long enough: a record, whatever its type.
    bool isRecord() const { return m_dataText != nullptr; }
    std::string_view text() const { return m_text; }
    std::string_view addressText() const { return {m_addressText, 4}; }
    std::string_view dataText() const
    {
        return {m_dataText, static_cast<std::size_t>(m_dataDigits)};
    }

    char m_addressText[5] = {0, 0, 0, 0, 0};  // types 0/1/9: address; type 2: page; low byte first
    char m_lowByteText[3] = {'0', '0', 0};    // type 2: offset in the page; else "00"
    const char* m_dataText = nullptr;         // first data digit; null when not a record
    std::string_view m_text;
    std::int32_t m_dataDigits = 0;
    std::int32_t m_type = -1;
    std::int32_t m_lineNumber = 0;  // 1-based line in the file
};

}  // namespace firmware
