// Draws the two connection animations and writes them as GIF files with our
// own encoder: "connect.gif", data dots running along the cable from the PC
// to the instrument while a transfer is busy, and "disconnect.gif", the
// plug pulled out of the instrument's socket with a blinking arrow, once
// the instrument may be unplugged. Both are 32 x 32 pixels, the size of the
// form's 21 x 20 dialog-unit control at an 8-point font.
// Usage: make-animations <output directory>
#include <cstdio>
#include <string>
#include <vector>

#include "GifWriter.h"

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
const std::vector<giftools::CRgb> kPalette = {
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
            m_pixels[static_cast<std::size_t>(y * kSize + x)] = c;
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

// The instrument: a hand-held case with a display and two keys; its
// socket is on the left side, at rows 20 to 23.
void drawInstrument(CCanvas& c, int left, bool done)
{
    c.box(left, 4, left + 12, 28, Body);
    c.fill(left + 1, 5, left + 11, 5, BodyLight);
    c.box(left + 2, 7, left + 10, 14, Lcd);
    if (done) {  // a tick on the display
        c.set(left + 4, 11, LcdDark);
        c.set(left + 5, 12, LcdDark);
        c.set(left + 6, 11, LcdDark);
        c.set(left + 7, 10, LcdDark);
        c.set(left + 8, 9, LcdDark);
    } else {  // a busy bar
        c.fill(left + 4, 11, left + 8, 11, LcdDark);
    }
    c.fill(left + 3, 18, left + 4, 19, BodyLight);
    c.fill(left + 8, 18, left + 9, 19, BodyLight);
    c.fill(left, 20, left, 23, Outline);  // the socket
    c.fill(left + 1, 21, left + 2, 22, Outline);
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

// The cable's path from the back of the PC's base to the instrument's
// socket, one point per pixel.
std::vector<std::pair<int, int>> cablePath(int socketX)
{
    std::vector<std::pair<int, int>> path;
    for (int y = 20; y <= 26; ++y) {
        path.emplace_back(12, y);
    }
    for (int x = 13; x <= 15; ++x) {
        path.emplace_back(x, 26);
    }
    for (int y = 25; y >= 22; --y) {
        path.emplace_back(16, y);
    }
    for (int x = 17; x < socketX; ++x) {
        path.emplace_back(x, 22);
    }
    return path;
}

std::vector<std::uint8_t> connectFrame(int step)
{
    CCanvas c;
    drawPc(c);
    drawInstrument(c, 19, false);
    const auto path = cablePath(19);
    for (const auto& [x, y] : path) {
        c.set(x, y, Cable);
        c.set(x, y - 1, Cable);
    }
    // A dot every six pixels, one pixel further each frame; a dim tail
    // behind each shows which way the data goes.
    for (std::size_t i = static_cast<std::size_t>(step); i < path.size(); i += 6) {
        const auto [x, y] = path[i];
        c.fill(x, y - 1, x, y, Dot);
        if (i > 0) {
            const auto [tx, ty] = path[i - 1];
            c.fill(tx, ty - 1, tx, ty, DotDim);
        }
    }
    return c.pixels();
}

// `gap`: how far the plug has moved out of the socket; `arrow`: whether the
// blinking arrow shows.
std::vector<std::uint8_t> disconnectFrame(int gap, bool arrow)
{
    CCanvas c;
    const int socket = 19;
    drawInstrument(c, socket, true);
    const int tip = socket - 1 - gap;  // the plug's pins end here
    c.fill(0, 21, tip - 6, 22, Cable);
    c.box(tip - 6, 19, tip - 2, 24, CaseGrey);
    c.fill(tip - 1, 20, tip, 20, PlugMetal);
    c.fill(tip - 1, 23, tip, 23, PlugMetal);
    if (arrow) {  // pointing away from the instrument
        c.fill(4, 14, 12, 15, Warning);
        for (int i = 0; i < 4; ++i) {
            c.fill(4 - i + 3, 14 - i, 4 - i + 3, 15 + i, Warning);
        }
        c.fill(5, 14, 11, 14, WarningLight);
    }
    return c.pixels();
}

giftools::CImage frame(std::vector<std::uint8_t> pixels, int delay)
{
    giftools::CImage image;
    image.width = kSize;
    image.height = kSize;
    image.delay = delay;
    image.pixels = std::move(pixels);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-animations <output directory>\n");
        return 2;
    }
    const std::string dir = argv[1];

    giftools::CGifWriter connect(kSize, kSize, kPalette);
    connect.loopForever();
    for (int step = 0; step < 6; ++step) {
        connect.image(frame(connectFrame(step), 12));
    }

    giftools::CGifWriter disconnect(kSize, kSize, kPalette);
    disconnect.loopForever();
    struct {
        int gap;
        bool arrow;
        int delay;
    } const steps[] = {{0, false, 60}, {1, false, 12}, {2, false, 12}, {4, false, 12},
                       {6, true, 40},  {6, false, 25}, {6, true, 40},  {6, false, 25}};
    for (const auto& s : steps) {
        disconnect.image(frame(disconnectFrame(s.gap, s.arrow), s.delay));
    }

    for (const auto& [name, gif] : {std::pair{"connect.gif", &connect}, {"disconnect.gif", &disconnect}}) {
        if (!giftools::writeFile(dir + "/" + name, gif->finish())) {
            std::fprintf(stderr, "make-animations: cannot write %s/%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
