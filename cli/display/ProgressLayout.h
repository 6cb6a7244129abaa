#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// What one progress-bar line shows of a port's upload.
struct BarFields {
    std::string label;  // the port
    int done = 0;       // pages sent
    int total = 0;      // pages in the file
    bool finished = false;
    std::uint32_t elapsedMs = 0;
    std::optional<std::uint32_t> leftMs;  // none once the run is over
    std::string status;                   // "connecting", "page 0x0100", "done", ...
};

// The widest bar; it shrinks to kMinBarWidth before it goes.
inline constexpr std::size_t kBarWidth = 30;
inline constexpr std::size_t kMinBarWidth = 10;
// A label is shortened to this many columns before anything else gives way.
inline constexpr std::size_t kLabelFloor = 16;

// The line of one port, at most `width` columns:
//   "<label> [#####     ] 3/5 pages  60%  00:06 elapsed  00:02 left  page 0x0102"
// with the label padded to `labelColumn` (the longest label of the block).
// Where it does not fit, in this order: the label is shortened in the
// middle (down to kLabelFloor), the time left goes, then the elapsed time,
// then the bar shrinks and goes; last the status is cut and the label
// shortens further.
std::string layoutBarLine(const BarFields& fields, std::size_t labelColumn, std::size_t width);

// `text` in at most `width` columns: as it is (padded with spaces to
// `width`), or its start and its end with "..." between them.
std::string fitMiddle(const std::string& text, std::size_t width);

// Columns of UTF-8 text (one per character).
std::size_t columnsOf(const std::string& text);
// The label column of a block of lines: the columns of its longest label.
std::size_t labelColumnOf(const std::vector<std::string>& labels);

}  // namespace cli
