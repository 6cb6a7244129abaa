#include "cli/display/InPlaceBlock.h"

#include "cli/display/TerminalWidth.h"

namespace cli {

std::size_t CInPlaceBlock::width() const
{
    return terminalColumns(m_terminal);
}

void CInPlaceBlock::draw(const std::vector<std::string>& lines)
{
    if (m_drawn > 0) {
        m_out << "\x1b[" << m_drawn << 'A';
    }
    for (const auto& line : lines) {
        m_out << "\r\x1b[2K" << line << '\n';
    }
    m_drawn = lines.size();
    m_out.flush();
}

}  // namespace cli
