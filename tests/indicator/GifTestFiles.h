#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GifWriter.h"
#include "indicator/CGifFrameList.h"
#include "tests/support/Files.h"

inline giftools::CImage imageOf(int width, int height, std::vector<std::uint8_t> pixels,
                                int delay = -1)
{
    giftools::CImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    image.delay = delay;
    return image;
}

inline std::vector<giftools::CRgb> greyTable(int entries)
{
    std::vector<giftools::CRgb> table;
    for (int i = 0; i < entries; ++i) {
        const auto v = static_cast<std::uint8_t>(255 * i / (entries - 1));
        table.push_back({v, v, v});
    }
    return table;
}

inline int readBytes(indicator::CGifFrameList& list, const std::vector<std::uint8_t>& bytes)
{
    return list.readGif(bytes.data(), bytes.size());
}
