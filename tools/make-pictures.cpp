// Draws the tool's pictures and writes them as XPM images (C arrays that the
// window layer loads and the install rules ship): the toolbar strip of four
// 16 x 16 images, the application icon at 32 x 32 and 16 x 16, and the banner.
// The same pictures go out as the Windows resource compiler takes them: the
// strip as a 16-colour bitmap, the banner as a 24-bit one, both icons in one
// 16-colour icon file.
// Usage: make-pictures <output directory>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/OutputFile.h"

namespace {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool transparent = false;
    auto operator<=>(const Colour&) const = default;
};

constexpr Colour kNone{0, 0, 0, true};
// The sixteen colours of the classic 4-bit palette; the small pictures use
// nothing else (the full palette stays listed, not all of it is in use).
[[maybe_unused]] constexpr Colour kBlack{0, 0, 0}, kMaroon{128, 0, 0}, kGreen{0, 128, 0},
    kOlive{128, 128, 0}, kNavy{0, 0, 128}, kPurple{128, 0, 128}, kTeal{0, 128, 128},
    kSilver{192, 192, 192}, kGrey{128, 128, 128}, kRed{255, 0, 0}, kLime{0, 255, 0},
    kYellow{255, 255, 0}, kBlue{0, 0, 255}, kFuchsia{255, 0, 255}, kAqua{0, 255, 255},
    kWhite{255, 255, 255};

class Canvas {
public:
    Canvas(int width, int height, Colour background)
        : m_width(width), m_height(height), m_pixels(std::size_t(width) * height, background)
    {
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Colour at(int x, int y) const { return m_pixels[std::size_t(y) * m_width + x]; }

    void set(int x, int y, Colour c)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
            m_pixels[std::size_t(y) * m_width + x] = c;
        }
    }
    void fill(int x0, int y0, int x1, int y1, Colour c)  // inclusive corners
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                set(x, y, c);
            }
        }
    }
    void frame(int x0, int y0, int x1, int y1, Colour c)
    {
        line(x0, y0, x1, y0, c);
        line(x0, y1, x1, y1, c);
        line(x0, y0, x0, y1, c);
        line(x1, y0, x1, y1, c);
    }
    void line(int x0, int y0, int x1, int y1, Colour c)
    {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (;;) {
            set(x0, y0, c);
            if (x0 == x1 && y0 == y1) {
                break;
            }
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Rows of characters: '.' leaves the pixel, any other looks up the key.
    void pattern(int x0, int y0, const std::vector<std::string>& rows,
                 const std::map<char, Colour>& key)
    {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < rows[y].size(); ++x) {
                auto it = key.find(rows[y][x]);
                if (it != key.end()) {
                    set(x0 + int(x), y0 + int(y), it->second);
                }
            }
        }
    }

private:
    int m_width, m_height;
    std::vector<Colour> m_pixels;
};

// A 5 x 7 capital font for the banner's lettering.
const std::map<char, std::vector<std::string>>& glyphs()
{
    static const std::map<char, std::vector<std::string>> font{
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    return font;
}

void text(Canvas& c, int x, int y, const std::string& s, int scale, Colour colour)
{
    for (char ch : s) {
        const auto& rows = glyphs().at(ch);
        for (int gy = 0; gy < 7; ++gy) {
            for (int gx = 0; gx < 5; ++gx) {
                if (rows[gy][gx] == '#') {
                    c.fill(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                           y + gy * scale + scale - 1, colour);
                }
            }
        }
        x += 6 * scale;
    }
}

// Opening folder: the back of the folder with its tab, the front flap tilted
// open towards the viewer.
void drawFolder(Canvas& c, int ox)
{
    c.pattern(ox, 0,
              {
                  "................",
                  "................",
                  "................",
                  ".#####..........",
                  "#yyyyy#.........",
                  "#yyyyyy#######..",
                  "#yyyyyyyyyyyy#..",
                  "#yyy###########.",
                  "#yy#ooooooooooo#",
                  "#y#ooooooooooo#.",
                  "#y#oooooooooo#..",
                  "##ooooooooooo#..",
                  "##oooooooooo#...",
                  "#############...",
                  "................",
                  "................",
              },
              {{'#', kBlack}, {'y', kOlive}, {'o', kYellow}});
}

// Hand-held instrument with an arrow pointing into it.
void drawInstrument(Canvas& c, int ox)
{
    c.pattern(ox, 0,
              {
                  "........######..",
                  ".......#ssssss#.",
                  ".......#s####s#.",
                  ".......#s#gg#s#.",
                  ".......#s#gg#s#.",
                  ".......#s####s#.",
                  "..r....#ssssss#.",
                  "..rr...#s#s#ss#.",
                  "rrrrr..#ssssss#.",
                  "rrrrrr.#s#s#ss#.",
                  "rrrrr..#ssssss#.",
                  "..rr...#s#s#ss#.",
                  "..r....#ssssss#.",
                  ".......#ssssss#.",
                  "........######..",
                  "................",
              },
              {{'#', kBlack}, {'s', kSilver}, {'g', kLime}, {'r', kRed}});
    c.line(ox + 5, 9, ox + 7, 9, kRed);  // the arrow's tip enters the case
}

const std::vector<std::string> kQuestion{
    "..####..", ".##..##.", ".##..##.", ".....##.", "....##..",
    "...##...", "...##...", "........", "...##...", "...##...",
};

void drawQuestion(Canvas& c, int ox)
{
    c.pattern(ox + 4, 3, kQuestion, {{'#', kNavy}});
}

// Arrow pointer with a question mark beside it (context help).
void drawPointerQuestion(Canvas& c, int ox)
{
    c.pattern(ox, 1,
              {
                  "#.........",
                  "##........",
                  "#w#.......",
                  "#ww#......",
                  "#www#.....",
                  "#wwww#....",
                  "#wwwww#...",
                  "#wwwwww#..",
                  "#wwww####.",
                  "#w##w#....",
                  "##..#w#...",
                  "#...#w#...",
                  ".....#w#..",
                  ".....###..",
              },
              {{'#', kBlack}, {'w', kWhite}});
    c.pattern(ox + 9, 2, {".###.", "##.##", "...##", "..##.", "..#..", ".....", "..#.."},
              {{'#', kNavy}});
}

// The application icon: the instrument of the toolbar, larger, with the
// arrow of a transfer into it.
void drawIcon(Canvas& c)
{
    const int s = c.width() / 16;  // 2 for the large icon, 1 for the small one
    auto box = [&](int x0, int y0, int x1, int y1, Colour col) {
        c.fill(x0 * s, y0 * s, x1 * s + s - 1, y1 * s + s - 1, col);
    };
    box(7, 0, 15, 15, kBlack);
    box(8, 1, 14, 14, kSilver);
    box(9, 2, 13, 6, kBlack);
    box(10, 3, 12, 5, kLime);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            box(9 + col * 3, 8 + row * 2, 10 + col * 3, 8 + row * 2, kNavy);
        }
    }
    box(0, 7, 4, 9, kRed);
    for (int i = 0; i < 4; ++i) {
        box(4 + i, 4 + i, 4 + i, 12 - i, kRed);
    }
}

void drawBanner(Canvas& c)
{
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            // A left-to-right sweep from deep blue to teal, a touch lighter
            // towards the top edge.
            int t = x * 255 / std::max(1, c.width() - 1);
            int lift = (c.height() - y) * 2;
            c.set(x, y,
                  Colour{std::uint8_t(10 + lift / 2), std::uint8_t(40 + t * 90 / 255 + lift),
                         std::uint8_t(120 + t * 40 / 255 + lift)});
        }
    }
    text(c, 6, 4, "TARNEL", 3, kWhite);
    text(c, 118, 19, "KORA FIRMWARE LOADER", 1, kWhite);
    c.fill(118, 12, 240, 13, kAqua);
}

const std::string kXpmChars =
    " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string code(std::size_t index, int charsPerPixel)
{
    std::string out;
    for (int i = 0; i < charsPerPixel; ++i) {
        out += kXpmChars[index % kXpmChars.size()];
        index /= kXpmChars.size();
    }
    return out;
}

bool writeXpm(const std::string& dir, const std::string& name, const Canvas& c)
{
    std::map<Colour, std::size_t> index;
    std::vector<Colour> order;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (index.emplace(c.at(x, y), order.size()).second) {
                order.push_back(c.at(x, y));
            }
        }
    }
    int cpp = order.size() <= kXpmChars.size() ? 1 : 2;
    std::ofstream out(dir + "/" + name + ".xpm", std::ios::binary);
    // The header names the program's first home: the checked-in pictures
    // stay byte for byte what they were.
    out << "/* XPM */\n/* drawn by res/tools/make-pictures */\nstatic const char* const " << name
        << "_xpm[] = {\n\"" << c.width() << ' ' << c.height() << ' ' << order.size() << ' ' << cpp
        << "\",\n";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Colour& col = order[i];
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", col.r, col.g, col.b);
        out << '"' << code(i, cpp) << " c " << (col.transparent ? "None" : hex) << "\",\n";
    }
    for (int y = 0; y < c.height(); ++y) {
        out << '"';
        for (int x = 0; x < c.width(); ++x) {
            out << code(index.at(c.at(x, y)), cpp);
        }
        out << '"' << (y + 1 < c.height() ? "," : "") << '\n';
    }
    out << "};\n";
    return bool(out);
}

// Windows bitmaps and icons: little-endian words, rows bottom-up, each row
// padded to four bytes.
class LittleEndian {
public:
    void u8(unsigned v) { m_bytes.push_back(char(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void padRow(std::size_t rowStart)
    {
        while ((m_bytes.size() - rowStart) % 4 != 0) {
            u8(0);
        }
    }
    std::size_t size() const { return m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }
    void append(const std::string& more) { m_bytes += more; }

private:
    std::string m_bytes;
};

constexpr Colour kPalette16[16] = {kBlack, kMaroon,  kGreen, kOlive, kNavy, kPurple,
                                   kTeal,  kSilver,  kGrey,  kRed,   kLime, kYellow,
                                   kBlue,  kFuchsia, kAqua,  kWhite};

// The palette index of a colour; a transparent pixel takes `background`.
// -1 for a colour outside the 16.
int paletteIndex(Colour c, Colour background)
{
    if (c.transparent) {
        c = background;
    }
    for (int i = 0; i < 16; ++i) {
        if (kPalette16[i] == c) {
            return i;
        }
    }
    return -1;
}

constexpr std::uint32_t kInfoHeaderSize = 40;

void infoHeader(LittleEndian& out, int width, int height, int bits, std::uint32_t imageSize)
{
    out.u32(kInfoHeaderSize);
    out.u32(std::uint32_t(width));
    out.u32(std::uint32_t(height));
    out.u16(1);  // planes
    out.u16(unsigned(bits));
    out.u32(0);  // BI_RGB
    out.u32(imageSize);
    out.u32(0);
    out.u32(0);
    out.u32(bits == 4 ? 16 : 0);  // colours used
    out.u32(0);
}

// The 4-bit pixel rows (bottom-up) of a picture; false when a colour is
// not one of the 16.
bool pixels4(LittleEndian& out, const Canvas& c, Colour background)
{
    for (int y = c.height() - 1; y >= 0; --y) {
        const std::size_t row = out.size();
        for (int x = 0; x < c.width(); x += 2) {
            int hi = paletteIndex(c.at(x, y), background);
            int lo = x + 1 < c.width() ? paletteIndex(c.at(x + 1, y), background) : 0;
            if (hi < 0 || lo < 0) {
                return false;
            }
            out.u8(unsigned(hi << 4 | lo));
        }
        out.padRow(row);
    }
    return true;
}

void palette16(LittleEndian& out)
{
    for (const Colour& p : kPalette16) {
        out.u8(p.b);
        out.u8(p.g);
        out.u8(p.r);
        out.u8(0);
    }
}

// A bitmap file of 4 bits (the 16 colours, transparent as `background`) or
// of 24 bits a pixel.
bool writeBmp(const std::string& dir, const std::string& name, const Canvas& c, int bits,
              Colour background)
{
    LittleEndian image;
    if (bits == 4) {
        if (!pixels4(image, c, background)) {
            std::cerr << "make-pictures: " << name << " has a colour outside the 16\n";
            return false;
        }
    } else {
        for (int y = c.height() - 1; y >= 0; --y) {
            const std::size_t row = image.size();
            for (int x = 0; x < c.width(); ++x) {
                Colour p = c.at(x, y).transparent ? background : c.at(x, y);
                image.u8(p.b);
                image.u8(p.g);
                image.u8(p.r);
            }
            image.padRow(row);
        }
    }
    const std::uint32_t paletteSize = bits == 4 ? 16 * 4 : 0;
    const std::uint32_t offset = 14 + kInfoHeaderSize + paletteSize;
    LittleEndian file;
    file.u8('B');
    file.u8('M');
    file.u32(offset + std::uint32_t(image.size()));
    file.u32(0);
    file.u32(offset);
    infoHeader(file, c.width(), c.height(), bits, std::uint32_t(image.size()));
    if (bits == 4) {
        palette16(file);
    }
    file.append(image.bytes());
    return tools::writeFile(dir + "/" + name + ".bmp", file.bytes());
}

// One icon file of 16-colour images: colour rows, then the AND mask (1 where
// the picture is transparent).
bool writeIco(const std::string& dir, const std::string& name,
              const std::vector<const Canvas*>& images)
{
    std::vector<std::string> entries;
    for (const Canvas* c : images) {
        LittleEndian image;
        if (!pixels4(image, *c, kBlack)) {
            std::cerr << "make-pictures: " << name << " has a colour outside the 16\n";
            return false;
        }
        for (int y = c->height() - 1; y >= 0; --y) {
            const std::size_t row = image.size();
            for (int x = 0; x < c->width(); x += 8) {
                unsigned bits = 0;
                for (int b = 0; b < 8; ++b) {
                    bool clear = x + b < c->width() && c->at(x + b, y).transparent;
                    bits |= (clear ? 1u : 0u) << (7 - b);
                }
                image.u8(bits);
            }
            image.padRow(row);
        }
        LittleEndian entry;
        // An icon image's header counts the colour rows and the mask: twice the height.
        infoHeader(entry, c->width(), 2 * c->height(), 4, std::uint32_t(image.size()));
        palette16(entry);
        entry.append(image.bytes());
        entries.push_back(entry.bytes());
    }
    LittleEndian file;
    file.u16(0);
    file.u16(1);  // icon
    file.u16(unsigned(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.u8(unsigned(images[i]->width()));
        file.u8(unsigned(images[i]->height()));
        file.u8(16);  // colours
        file.u8(0);
        file.u16(1);  // planes
        file.u16(4);  // bits a pixel
        file.u32(std::uint32_t(entries[i].size()));
        file.u32(offset);
        offset += std::uint32_t(entries[i].size());
    }
    for (const std::string& entry : entries) {
        file.append(entry);
    }
    return tools::writeFile(dir + "/" + name + ".ico", file.bytes());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-pictures <output directory>\n";
        return 2;
    }
    const std::string dir = argv[1];

    Canvas strip(64, 16, kNone);
    drawFolder(strip, 0);
    drawInstrument(strip, 16);
    drawQuestion(strip, 32);
    drawPointerQuestion(strip, 48);

    Canvas icon32(32, 32, kNone), icon16(16, 16, kNone);
    drawIcon(icon32);
    drawIcon(icon16);

    Canvas banner(250, 31, kBlack);
    drawBanner(banner);

    bool ok = writeXpm(dir, "toolbar", strip) && writeXpm(dir, "icon32", icon32) &&
              writeXpm(dir, "icon16", icon16) && writeXpm(dir, "banner", banner) &&
              // The strip's clear pixels take the button face, which the toolbar maps to the
              // system's colour of it.
              writeBmp(dir, "toolbar", strip, 4, kSilver) &&
              writeBmp(dir, "banner", banner, 24, kBlack) &&
              writeIco(dir, "tarnel", {&icon32, &icon16});
    if (!ok) {
        std::cerr << "make-pictures: cannot write into " << dir << '\n';
        return 1;
    }
    return 0;
}
