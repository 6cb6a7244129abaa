// Draws the two connection animations and writes them as GIF files through
// giflib (CGifAnimation): "connect.gif", data dots running along the cable from the PC
// to the instrument while a transfer is busy, and "disconnect.gif", the
// plug pulled out of the instrument's socket with a blinking arrow, once
// the instrument may be unplugged. Both are 32 x 32 pixels, the size of the
// form's 21 x 20 dialog-unit control at an 8-point font.
// Usage: make-animations <output directory>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/GifAnimation.h"
#include "tools/OutputFile.h"

namespace {

constexpr int kSize = 32;

// One 16-colour palette for both files.
enum Colour : std::uint8_t {
    Background,  // the window background of the desktop theme
    Outline,
    CaseGrey,
    CaseLight,
    Screen,
    ScreenLight,
    Cable,
    Dot,
    DotDim,
    Body,
    BodyLight,
    Lcd,
    LcdDark,
    PlugMetal,
    Warning,
    WarningLight,
};
const std::vector<tools::CRgb> kPalette = {
    {246, 245, 244}, {40, 40, 48},   {150, 154, 160}, {205, 208, 212},
    {30, 80, 160},   {90, 150, 220}, {60, 60, 64},    {120, 230, 60},
    {60, 130, 40},   {50, 70, 100},  {90, 115, 150},  {150, 210, 120},
    {30, 70, 30},    {200, 170, 60}, {215, 40, 30},   {250, 140, 60},
};

class CCanvas {
public:
    CCanvas() : m_pixels(kSize * kSize, Background) {}

    void set(int x, int y, Colour c)
    {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) {
            m_pixels[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = c;
        }
    }
    void fill(int x0, int y0, int x1, int y1, Colour c)  // corners included
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                set(x, y, c);
            }
        }
    }
    void box(int x0, int y0, int x1, int y1, Colour inside)  // outlined
    {
        fill(x0, y0, x1, y1, Outline);
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside);
    }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

private:
    std::vector<std::uint8_t> m_pixels;
};

// The instrument: a hand-held case with a display and two keys, and a
// socket on its left side at rows kSocketTop to kSocketTop + 3.
constexpr int kInstrumentLeft = 19;
constexpr int kSocketTop = 23;

void drawInstrument(CCanvas& c, bool done)
{
    const int left = kInstrumentLeft;
    c.box(left, 3, left + 12, 29, Body);
    c.fill(left + 1, 4, left + 11, 4, BodyLight);
    c.box(left + 2, 6, left + 10, 13, Lcd);
    if (done) {  // a tick on the display
        c.set(left + 4, 10, LcdDark);
        c.set(left + 5, 11, LcdDark);
        c.set(left + 6, 10, LcdDark);
        c.set(left + 7, 9, LcdDark);
        c.set(left + 8, 8, LcdDark);
    } else {  // a busy bar
        c.fill(left + 4, 10, left + 8, 10, LcdDark);
    }
    c.fill(left + 3, 16, left + 4, 17, BodyLight);
    c.fill(left + 8, 16, left + 9, 17, BodyLight);
    c.fill(left, kSocketTop, left, kSocketTop + 3, Outline);
    c.fill(left + 1, kSocketTop + 1, left + 2, kSocketTop + 2, Outline);
}

// The PC: a monitor on a stand.
void drawPc(CCanvas& c)
{
    c.box(0, 5, 13, 15, CaseGrey);
    c.fill(2, 7, 11, 13, Screen);
    c.fill(3, 8, 6, 8, ScreenLight);
    c.fill(5, 16, 8, 17, CaseGrey);
    c.fill(2, 18, 11, 19, CaseLight);
    c.fill(2, 19, 11, 19, Outline);
}

// The cable, two pixels thick, from under the PC's base down and across to
// the instrument's socket; the points are the top-left pixels of its 2 x 2
// steps, from the PC to the instrument.
std::vector<std::pair<int, int>> cablePath()
{
    const int row = kSocketTop + 1;
    std::vector<std::pair<int, int>> path;
    for (int y = 20; y < row; ++y) {
        path.emplace_back(6, y);
    }
    for (int x = 6; x < kInstrumentLeft - 1; ++x) {
        path.emplace_back(x, row);
    }
    return path;
}

std::vector<std::uint8_t> connectFrame(int step)
{
    CCanvas c;
    drawPc(c);
    drawInstrument(c, false);
    const auto path = cablePath();
    for (const auto& [x, y] : path) {
        c.fill(x, y, x + 1, y + 1, Cable);
    }
    // A dot every six steps, one step further each frame, with a dim tail
    // that shows which way the data goes.
    for (std::size_t i = static_cast<std::size_t>(step); i < path.size(); i += 6) {
        if (i > 0) {
            const auto [tx, ty] = path[i - 1];
            c.fill(tx, ty, tx + 1, ty + 1, DotDim);
        }
        const auto [x, y] = path[i];
        c.fill(x, y, x + 1, y + 1, Dot);
    }
    return c.pixels();
}

// `gap`: how far the plug has moved out of the socket; `arrow`: whether the
// blinking arrow shows.
std::vector<std::uint8_t> disconnectFrame(int gap, bool arrow)
{
    CCanvas c;
    drawInstrument(c, true);
    const int tip = kInstrumentLeft + 1 - gap;  // where the plug's pins end
    c.fill(0, kSocketTop + 1, tip - 7, kSocketTop + 2, Cable);
    c.box(tip - 7, kSocketTop - 2, tip - 3, kSocketTop + 5, CaseGrey);
    c.fill(tip - 2, kSocketTop, tip, kSocketTop, PlugMetal);
    c.fill(tip - 2, kSocketTop + 3, tip, kSocketTop + 3, PlugMetal);
    if (arrow) {  // pointing away from the instrument
        for (int i = 0; i < 4; ++i) {
            c.fill(3 + i, 13 - i, 3 + i, 14 + i, Warning);
        }
        c.fill(7, 12, 15, 15, Warning);
        c.fill(7, 13, 14, 13, WarningLight);
    }
    return c.pixels();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-animations <output directory>\n");
        return 2;
    }
    const std::string dir = argv[1];

    try {
        tools::CGifAnimation connect(kSize, kSize, kPalette);
        for (int step = 0; step < 6; ++step) {
            connect.frame(connectFrame(step), 12);
        }

        tools::CGifAnimation disconnect(kSize, kSize, kPalette);
        struct {
            int gap;
            bool arrow;
            int delay;
        } const steps[] = {{0, false, 60}, {2, false, 12}, {4, false, 12}, {6, false, 12},
                           {8, true, 40},  {8, false, 25}, {8, true, 40},  {8, false, 25}};
        for (const auto& s : steps) {
            disconnect.frame(disconnectFrame(s.gap, s.arrow), s.delay);
        }

        for (const auto& [name, gif] :
             {std::pair{"connect.gif", &connect}, {"disconnect.gif", &disconnect}}) {
            if (!tools::writeFile(dir + "/" + name, gif->finish())) {
                std::fprintf(stderr, "make-animations: cannot write %s/%s\n", dir.c_str(), name);
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-animations: %s\n", e.what());
        return 1;
    }
    return 0;
}
