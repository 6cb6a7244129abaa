// The progress-bar line fitted to the terminal: never wider than the
// terminal, and what gives way goes in its order (the label shortened in
// the middle, the time left, the elapsed time, the bar).
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/display/ProgressLayout.h"

using cli::BarFields;
using cli::columnsOf;
using cli::fitMiddle;
using cli::kBarWidth;
using cli::kLabelFloor;
using cli::kMinBarWidth;
using cli::layoutBarLine;

namespace {

const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

BarFields sending(const std::string& label)
{
    return {label, 2, 5, false, 6400, 2100, "page 0x0102"};
}
BarFields connecting(const std::string& label)
{
    return {label, 0, 5, false, 1200, 7400, "connecting"};
}
BarFields failed(const std::string& label)
{
    return {label, 3, 5, true, 7100, std::nullopt, "FAILED: Could not connect to device."};
}

// The parts of a line, as the layout puts them together.
struct Parts {
    std::string label;    // with its padding
    std::size_t bar = 0;  // columns inside the brackets; 0 without a bar
    bool elapsed = false;
    bool left = false;
    std::string status;
};

Parts partsOf(const std::string& line)
{
    static const std::regex shape(
        R"(^(.*?) (?:\[([# ]*)\] )?(\d+/\d+ pages? +\d+%)(  \d\d:\d\d elapsed)?(  \d\d:\d\d left)?(?:  (.*))?$)");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, shape)) << "'" << line << "'";
    if (m.empty()) {
        return {};
    }
    return {m[1].str(), m[2].length() > 0 ? static_cast<std::size_t>(m[2].length()) : 0,
            m[4].matched, m[5].matched, m[6].str()};
}

TEST(ProgressLayout, NoLineIsWiderThanTheTerminal)
{
    const std::vector<std::string> labels = {"simulator", "/dev/ttyUSB0", "COM1", kById};
    for (std::size_t width : {1u, 8u, 20u, 40u, 60u, 80u, 100u, 120u}) {
        for (const std::string& label : labels) {
            for (const BarFields& f : {sending(label), connecting(label), failed(label)}) {
                // Alone, and in a block beside the longest label.
                for (std::size_t column : {label.size(), kById.size()}) {
                    const std::string line = layoutBarLine(f, column, width);
                    EXPECT_LE(columnsOf(line), width)
                        << "width " << width << " column " << column << ": '" << line << "'";
                }
            }
        }
    }
}

// At widths from wide to narrow, the parts go in order, each only once the
// one before has gone, and nothing comes back as the terminal narrows.
TEST(ProgressLayout, PartsGiveWayInOrder)
{
    for (const std::string& label : {std::string("simulator"), kById}) {
        SCOPED_TRACE(label);
        const BarFields f = sending(label);
        const std::string full = layoutBarLine(f, label.size(), 1000);
        EXPECT_EQ(layoutBarLine(f, label.size(), columnsOf(full)), full) << "fits exactly";
        const std::size_t floor = std::min(label.size(), kLabelFloor);
        Parts wider = partsOf(full);
        ASSERT_EQ(wider.label, label);
        ASSERT_EQ(wider.bar, kBarWidth);
        ASSERT_TRUE(wider.elapsed && wider.left);
        for (std::size_t width = columnsOf(full); width >= 30; --width) {
            SCOPED_TRACE(width);
            const std::string line = layoutBarLine(f, label.size(), width);
            const Parts p = partsOf(line);
            EXPECT_LE(columnsOf(line), width);
            EXPECT_EQ(std::string("page 0x0102").rfind(p.status, 0), 0u) << line;
            if (width >= floor + 28) {
                EXPECT_EQ(p.status, "page 0x0102") << "the status is cut last: " << line;
            }
            // The label is shortened (to its floor) before anything goes.
            if (p.left) {
                EXPECT_TRUE(p.label == label ||
                            (p.label.size() >= floor && p.label.find("...") != std::string::npos))
                    << line;
            }
            if (wider.left && !p.left) {
                EXPECT_EQ(columnsOf(wider.label), floor)
                    << "the time left went before the label was at its floor";
            }
            EXPECT_TRUE(!p.left || p.elapsed) << "the time left goes first: " << line;
            EXPECT_TRUE(!p.elapsed || p.bar == kBarWidth) << "then the elapsed time: " << line;
            EXPECT_TRUE(p.bar == 0 || p.bar >= kMinBarWidth) << line;
            // Narrower never shows more.
            EXPECT_LE(p.bar, wider.bar) << line;
            EXPECT_LE(p.elapsed, wider.elapsed) << line;
            EXPECT_LE(p.left, wider.left) << line;
            wider = p;
        }
        EXPECT_EQ(wider.bar, 0u) << "at 30 columns the bar has gone";
    }
}

struct LineCase {
    std::size_t width;
    BarFields fields;
    std::size_t column;
    const char* expected;
};

TEST(ProgressLayout, LinesAtCommonWidths)
{
    const LineCase cases[] = {
        {120, sending("simulator"), 9,
         "simulator [############                  ] 2/5 pages  40%  00:06 elapsed  00:02 left  "
         "page 0x0102"},
        {80, sending("simulator"), 9,
         "simulator [############                  ] 2/5 pages  40%  page 0x0102"},
        {60, sending("simulator"), 9,
         "simulator [########            ] 2/5 pages  40%  page 0x0102"},
        {40, sending("simulator"), 9, "simulator 2/5 pages  40%  page 0x0102"},
        // In a block: the short label padded to the long one's column.
        {80, connecting("COM1"), 12,
         "COM1         [                              ] 0/5 pages   0%  connecting"},
        {120, sending(kById), kById.size(),
         "/dev/seri..._A50285BI-if00-port0 [############                  ] 2/5 pages  40%  00:06 "
         "elapsed  00:02 left  page 0x0102"},
        {80, sending(kById), kById.size(),
         "/dev/...-if00-port0 [############                  ] 2/5 pages  40%  page 0x0102"},
        {40, failed(kById), kById.size(), "/dev...f00-port0 3/5 pages  60%  FAILED:"},
        {20, failed("simulator"), 9, "...or 3/5 pages  60%"},
        {80, BarFields{"simulator", 1, 1, true, 7000, std::nullopt, "done"}, 9,
         "simulator [##############################] 1/1 page 100%  00:07 elapsed  done"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(layoutBarLine(c.fields, c.column, c.width), c.expected) << c.width;
    }
}

TEST(ProgressLayout, FitMiddleKeepsBothEnds)
{
    EXPECT_EQ(fitMiddle("COM1", 6), "COM1  ");
    EXPECT_EQ(fitMiddle("/dev/serial/by-id/usb-FTDI-if00-port0", 16), "/dev...f00-port0");
    EXPECT_EQ(fitMiddle("abcdef", 3), "abc");
    EXPECT_EQ(fitMiddle("abcdef", 0), "");
    // Whole characters only.
    EXPECT_EQ(fitMiddle("/dev/gerät-größe-1", 10), "/d...öße-1");
    EXPECT_EQ(columnsOf("/dev/gerät-größe-1"), 18u);
}

}  // namespace
