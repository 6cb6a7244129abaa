#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// A block of lines on a terminal, redrawn in place: each draw moves the
// cursor up over the lines drawn last and writes the new ones over them,
// each line cleared first, so the block stays where it is.
class CInPlaceBlock {
public:
    // `terminal`: the descriptor `out` writes to.
    CInPlaceBlock(std::ostream& out, int terminal) : m_out(out), m_terminal(terminal) {}

    // The terminal's width as it is now (terminalColumns).
    std::size_t width() const;
    // The lines, each fitted to width() by the caller.
    void draw(const std::vector<std::string>& lines);

private:
    std::ostream& m_out;
    int m_terminal;
    std::size_t m_drawn = 0;
};

}  // namespace cli
