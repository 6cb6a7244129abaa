#include "tests/support/FirmwareText.h"

#include <cstdio>

#include "firmware/CVigenere.h"

using firmware::CLineList;
using firmware::CVigenere;

namespace testsupport {

std::string recordLine(char type, std::uint32_t address, int addressDigits,
                       const std::vector<std::uint8_t>& data)
{
    const int addressBytes = addressDigits / 2;
    const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
    unsigned sum = count;
    std::string line = "S";
    line += type;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", count & 0xFF);
    line += buf;
    for (int i = addressBytes - 1; i >= 0; --i) {
        const unsigned byte = (address >> (8 * i)) & 0xFF;
        sum += byte;
        std::snprintf(buf, sizeof buf, "%02X", byte);
        line += buf;
    }
    for (std::uint8_t byte : data) {
        sum += byte;
        std::snprintf(buf, sizeof buf, "%02X", byte);
        line += buf;
    }
    std::snprintf(buf, sizeof buf, "%02X", ~sum & 0xFF);
    line += buf;
    return line;
}

std::string writeS2Records(const std::vector<Segment>& segments, const SRecordOptions& options)
{
    std::string out;
    if (!options.header.empty()) {
        out += recordLine('0', 0, 4, {options.header.begin(), options.header.end()});
        out += options.lineEnd;
    }
    const std::size_t step = static_cast<std::size_t>(options.bytesPerLine);
    for (const Segment& segment : segments) {
        for (std::size_t i = 0; i < segment.bytes.size(); i += step) {
            const std::size_t n = std::min(step, segment.bytes.size() - i);
            const std::vector<std::uint8_t> chunk(segment.bytes.begin() + i,
                                                  segment.bytes.begin() + i + n);
            out += recordLine('2', segment.address + static_cast<std::uint32_t>(i), 6, chunk);
            out += options.lineEnd;
        }
    }
    out += recordLine('8', 0, 6, {});
    out += options.lineEnd;
    return out;
}

}  // namespace testsupport

#include <cstring>

#include "firmware/CLineList.h"

namespace testsupport {

std::unique_ptr<CLineList> makeLines(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const auto& line : lines) {
        total += line.size();
    }
    auto text = std::make_unique<char[]>(total + 1);
    auto list = std::make_unique<CLineList>(std::move(text), total);
    std::size_t pos = 0;
    std::int32_t number = 0;
    for (const auto& line : lines) {
        std::memcpy(list->m_text.get() + pos, line.data(), line.size());
        list->m_lines.emplace_back(std::string_view(list->m_text.get() + pos, line.size()),
                                   ++number);
        pos += line.size();
    }
    return list;
}

}  // namespace testsupport
