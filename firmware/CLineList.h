#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "firmware/CRecordLine.h"

namespace firmware {

// The lines of one firmware file: the file's text in one owned buffer and
// the parsed lines as views into it. The reader fills it and hands it over
// whole (CFirmwareFile::releaseLines); the text moves with the lines.
class CLineList {
public:
    CLineList() = default;
    CLineList(std::unique_ptr<char[]> text, std::size_t size)
        : m_text(std::move(text)), m_textSize(size)
    {
    }
    // A list holding a copy of text and no lines yet.
    static std::unique_ptr<CLineList> copyOf(std::string_view text)
    {
        auto copy = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), copy.get());
        return std::make_unique<CLineList>(std::move(copy), text.size());
    }

    CLineList(const CLineList&) = delete;
    CLineList& operator=(const CLineList&) = delete;

    std::size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    auto begin() const { return m_lines.begin(); }
    auto end() const { return m_lines.end(); }
    const CRecordLine& operator[](std::size_t i) const { return m_lines[i]; }

    std::unique_ptr<char[]> m_text;  // the lines point into it
    std::size_t m_textSize = 0;
    std::vector<CRecordLine> m_lines;
};

}  // namespace firmware
