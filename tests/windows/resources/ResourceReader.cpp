#include "ResourceReader.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

namespace resource_reader {

CProgramResources::CProgramResources(const std::wstring& path)
    : m_module(::LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
{
}

CProgramResources::~CProgramResources()
{
    if (m_module != nullptr) {
        ::FreeLibrary(m_module);
    }
}

std::span<const std::uint8_t> CProgramResources::find(LPCWSTR type, int id) const
{
    HRSRC info = ::FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
    if (info == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(m_module, info);
    const void* data = loaded == nullptr ? nullptr : ::LockResource(loaded);
    if (data == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(data), ::SizeofResource(m_module, info)};
}

namespace {

class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint32_t u8() { return take(1); }
    std::uint32_t u16() { return take(2); }
    std::uint32_t u32() { return take(4); }
    int s16() { return static_cast<std::int16_t>(u16()); }
    // Items begin on a four-byte boundary of the template.
    void alignTo4()
    {
        while (m_at % 4 != 0) {
            ++m_at;
        }
    }
    void skip(std::size_t n)
    {
        need(n);
        m_at += n;
    }
    std::wstring text()
    {
        std::wstring out;
        for (std::uint32_t ch = u16(); ch != 0; ch = u16()) {
            out += static_cast<wchar_t>(ch);
        }
        return out;
    }
    NameOrNumber nameOrNumber()
    {
        NameOrNumber field;
        need(2);
        std::uint32_t first = m_bytes[m_at] | m_bytes[m_at + 1] << 8;
        if (first == 0) {
            m_at += 2;
        } else if (first == 0xFFFF) {
            m_at += 2;
            field.number = static_cast<int>(u16());
        } else {
            field.text = text();
        }
        return field;
    }

private:
    void need(std::size_t n) const
    {
        if (m_at + n > m_bytes.size()) {
            throw std::runtime_error("template ends early");
        }
    }
    std::uint32_t take(std::size_t n)
    {
        need(n);
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= std::uint32_t(m_bytes[m_at + i]) << (8 * i);
        }
        m_at += n;
        return v;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

Dialog parseDialog(std::span<const std::uint8_t> bytes)
{
    Cursor in(bytes);
    Dialog d;
    const std::uint32_t first = in.u32();
    d.extended = first == 0xFFFF0001u;  // dlgVer 1, signature 0xFFFF
    std::size_t count = 0;
    if (d.extended) {
        in.u32();  // help id
        d.exStyle = in.u32();
        d.style = in.u32();
    } else {
        d.style = first;
        d.exStyle = in.u32();
    }
    count = in.u16();
    d.x = in.s16();
    d.y = in.s16();
    d.width = in.s16();
    d.height = in.s16();
    d.menu = in.nameOrNumber();
    d.windowClass = in.nameOrNumber();
    d.caption = in.text();
    if (d.style & (DS_SETFONT | DS_SHELLFONT)) {
        d.pointSize = static_cast<int>(in.u16());
        if (d.extended) {
            d.weight = static_cast<int>(in.u16());
            d.italic = static_cast<int>(in.u8());
            d.charSet = static_cast<int>(in.u8());
        }
        d.fontFace = in.text();
    }
    for (std::size_t i = 0; i < count; ++i) {
        in.alignTo4();
        DialogItem item;
        if (d.extended) {
            in.u32();  // help id
            item.exStyle = in.u32();
            item.style = in.u32();
        } else {
            item.style = in.u32();
            item.exStyle = in.u32();
        }
        item.x = in.s16();
        item.y = in.s16();
        item.width = in.s16();
        item.height = in.s16();
        item.id = d.extended ? in.u32() : in.u16();
        item.windowClass = in.nameOrNumber();
        item.text = in.nameOrNumber();
        in.skip(in.u16());  // creation data
        d.items.push_back(item);
    }
    return d;
}

Pixels parseDib(std::span<const std::uint8_t> bytes, bool isIcon)
{
    Cursor in(bytes);
    const std::uint32_t headerSize = in.u32();
    Pixels p;
    p.width = static_cast<int>(in.u32());
    const int fullHeight = static_cast<int>(in.u32());
    p.height = isIcon ? fullHeight / 2 : fullHeight;
    in.u16();  // planes
    p.bitsPerPixel = static_cast<int>(in.u16());
    const std::uint32_t compression = in.u32();
    if (headerSize != sizeof(BITMAPINFOHEADER) || compression != BI_RGB ||
        (p.bitsPerPixel != 4 && p.bitsPerPixel != 24)) {
        throw std::runtime_error("not a plain 4- or 24-bit bitmap");
    }
    in.skip(headerSize - 20);
    std::vector<std::uint32_t> palette;
    if (p.bitsPerPixel == 4) {
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t b = in.u8(), g = in.u8(), r = in.u8();
            in.u8();
            palette.push_back(r << 16 | g << 8 | b);
        }
    }
    const std::size_t stride = ((std::size_t(p.width) * p.bitsPerPixel + 31) / 32) * 4;
    std::vector<std::uint8_t> row(stride);
    p.rgb.assign(std::size_t(p.width) * p.height, 0);
    p.transparent.assign(std::size_t(p.width) * p.height, false);
    for (int y = p.height - 1; y >= 0; --y) {
        for (auto& byte : row) {
            byte = static_cast<std::uint8_t>(in.u8());
        }
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v;
            if (p.bitsPerPixel == 4) {
                const std::uint8_t pair = row[std::size_t(x) / 2];
                v = palette[x % 2 == 0 ? pair >> 4 : pair & 0x0F];
            } else {
                const std::uint8_t* px = &row[std::size_t(x) * 3];
                v = std::uint32_t(px[2]) << 16 | std::uint32_t(px[1]) << 8 | px[0];
            }
            p.rgb[std::size_t(y) * p.width + x] = v;
        }
    }
    if (isIcon) {
        const std::size_t maskStride = ((std::size_t(p.width) + 31) / 32) * 4;
        std::vector<std::uint8_t> mask(maskStride);
        for (int y = p.height - 1; y >= 0; --y) {
            for (auto& byte : mask) {
                byte = static_cast<std::uint8_t>(in.u8());
            }
            for (int x = 0; x < p.width; ++x) {
                p.transparent[std::size_t(y) * p.width + x] = (mask[x / 8] >> (7 - x % 8)) & 1;
            }
        }
    }
    return p;
}

Pixels parseXpm(const char* const* xpm)
{
    Pixels p;
    int colours = 0, charsPerPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &p.width, &p.height, &colours, &charsPerPixel) != 4) {
        throw std::runtime_error("not an XPM header");
    }
    std::map<std::string, std::optional<std::uint32_t>> key;
    for (int i = 0; i < colours; ++i) {
        const std::string_view line = xpm[1 + i];
        const std::string code(line.substr(0, std::size_t(charsPerPixel)));
        const std::string_view value = line.substr(line.rfind(' ') + 1);
        if (value == "None") {
            key[code] = std::nullopt;
        } else {
            key[code] = std::stoul(std::string(value.substr(1)), nullptr, 16);
        }
    }
    for (int y = 0; y < p.height; ++y) {
        const std::string_view row = xpm[1 + colours + y];
        for (int x = 0; x < p.width; ++x) {
            const auto& colour =
                key.at(std::string(row.substr(std::size_t(x) * charsPerPixel, charsPerPixel)));
            p.rgb.push_back(colour.value_or(0));
            p.transparent.push_back(!colour.has_value());
        }
    }
    p.bitsPerPixel = 0;
    return p;
}

}  // namespace resource_reader
