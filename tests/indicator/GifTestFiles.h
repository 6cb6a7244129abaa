#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GifWriter.h"
#include "indicator/CGifFrameList.h"

// A fresh directory per test, removed afterwards.
class CScratchDir {
public:
    CScratchDir()
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "tarnel-gif-" + std::to_string(getpid()) + "-" + info->test_suite_name() +
                           "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_path = std::filesystem::path(testing::TempDir()) / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CScratchDir() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline giftools::CImage imageOf(int width, int height, std::vector<std::uint8_t> pixels, int delay = -1)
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

inline int readBytes(CGifFrameList& list, const std::vector<std::uint8_t>& bytes)
{
    return list.readGif(bytes.data(), bytes.size());
}
