// Turns one of the tool's XPM pictures (res/pictures, as make-pictures writes
// them: "#RRGGBB" or "None" colours) into an RGBA PNG for the icon theme
// (tools/PngWriter: libpng and zlib).
// Usage: xpm-to-png IN.xpm OUT.png [SIZE]   (SIZE: the width and height IN must have)
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/OutputFile.h"
#include "tools/PngWriter.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
};

// The quoted strings of a C source, in order; comments are skipped.
std::vector<std::string> quotedStrings(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                break;
            }
            i = end + 1;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                break;
            }
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool parseColour(const std::string& text, std::array<std::uint8_t, 4>& rgba)
{
    if (text == "None" || text == "none") {
        rgba = {0, 0, 0, 0};
        return true;
    }
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hexDigit(text[1 + 2 * i]);
        const int low = hexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) {
            return false;
        }
        rgba[i] = std::uint8_t(high * 16 + low);
    }
    rgba[3] = 255;
    return true;
}

bool readXpm(const std::string& path, Picture& picture, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> strings = quotedStrings(text.str());
    int colours = 0, charsPerPixel = 0;
    if (strings.empty() ||
        !(std::istringstream(strings[0]) >> picture.width >> picture.height >> colours >>
          charsPerPixel) ||
        picture.width <= 0 || picture.height <= 0 || colours <= 0 || charsPerPixel <= 0) {
        why = path + ": no XPM header";
        return false;
    }
    if (strings.size() != 1 + std::size_t(colours) + std::size_t(picture.height)) {
        why = path + ": the colour and row counts do not match the header";
        return false;
    }
    std::map<std::string, std::array<std::uint8_t, 4>> palette;
    for (int i = 0; i < colours; ++i) {
        const std::string& line = strings[1 + i];
        const std::string code = line.substr(0, std::size_t(charsPerPixel));
        std::istringstream rest(line.substr(code.size()));
        std::string key, value;
        std::array<std::uint8_t, 4> rgba{};
        if (!(rest >> key >> value) || key != "c" || !parseColour(value, rgba)) {
            why = path + ": colour line " + std::to_string(i + 1) + " is not \"<code> c #RRGGBB\"";
            return false;
        }
        palette[code] = rgba;
    }
    picture.rgba.clear();
    for (int y = 0; y < picture.height; ++y) {
        const std::string& row = strings[1 + std::size_t(colours) + std::size_t(y)];
        if (row.size() != std::size_t(picture.width) * std::size_t(charsPerPixel)) {
            why = path + ": row " + std::to_string(y + 1) + " is not " +
                  std::to_string(picture.width) + " pixels wide";
            return false;
        }
        for (int x = 0; x < picture.width; ++x) {
            const auto colour = palette.find(row.substr(std::size_t(x) * std::size_t(charsPerPixel),
                                                        std::size_t(charsPerPixel)));
            if (colour == palette.end()) {
                why = path + ": row " + std::to_string(y + 1) + " uses a colour it does not define";
                return false;
            }
            picture.rgba.insert(picture.rgba.end(), colour->second.begin(), colour->second.end());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: xpm-to-png IN.xpm OUT.png [SIZE]\n";
        return 2;
    }
    Picture picture;
    std::string why;
    if (!readXpm(argv[1], picture, why)) {
        std::cerr << "xpm-to-png: " << why << '\n';
        return 1;
    }
    if (argc == 4) {
        const int size = std::atoi(argv[3]);
        if (picture.width != size || picture.height != size) {
            std::cerr << "xpm-to-png: " << argv[1] << " is " << picture.width << " x "
                      << picture.height << ", not " << size << " x " << size << '\n';
            return 1;
        }
    }
    std::vector<std::uint8_t> png;
    try {
        png = tools::encodePng(picture.width, picture.height, picture.rgba);
    } catch (const std::exception& e) {
        std::cerr << "xpm-to-png: " << e.what() << '\n';
        return 1;
    }
    if (!tools::writeFile(argv[2], png)) {
        std::cerr << "xpm-to-png: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
