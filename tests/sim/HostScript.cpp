#include "tests/sim/HostScript.h"

namespace simtest {

TestPage makePage(int page)
{
    TestPage p{page, {}};
    for (int i = 0; i < 256; ++i) {
        p.data.push_back(static_cast<std::uint8_t>(i * 7 + page * 13));
    }
    return p;
}

std::vector<Sent> connectBytes()
{
    std::vector<Sent> s{{0xB1, 50}, {0xB1, 50}, {0x00, 50}};
    for (int i = 0; i < 16; ++i) {
        s.push_back({0x00, 50});
    }
    s.push_back({0xFB, 100});
    s.push_back({0x70, 15});
    for (std::uint8_t b : {0xF5, 0xDF, 0xFF, 0xFF, 0x07, 0, 0, 0, 0, 0, 0, 0}) {
        s.push_back({b, 100});
    }
    s.insert(s.end(), {{0x70, 100},
                       {0x75, 100},
                       {0xA7, 1000},
                       {0xD0, 1000},
                       {0x70, 15},
                       {0xFD, 1000},
                       {0x50, 50}});
    return s;
}

std::vector<Sent> pageBytes(const TestPage& page)
{
    std::vector<Sent> s{{0x41, 0},
                        {static_cast<std::uint8_t>(page.page & 0xFF), 0},
                        {static_cast<std::uint8_t>(page.page >> 8), 0}};
    for (auto b : page.data) {
        s.push_back({b, 0});
    }
    s.back().pauseMs = 140;
    s.push_back({0x70, 50});
    return s;
}

std::vector<Sent> finishBytes()
{
    return {{0x70, 15}, {0xFD, 1000}};
}

std::vector<Sent> upload(const std::vector<TestPage>& pages)
{
    std::vector<Sent> s = connectBytes();
    for (const auto& p : pages) {
        auto packet = pageBytes(p);
        s.insert(s.end(), packet.begin(), packet.end());
    }
    auto fin = finishBytes();
    s.insert(s.end(), fin.begin(), fin.end());
    return s;
}

std::vector<Arrival> arrivals(const std::vector<Sent>& sent)
{
    std::vector<Arrival> a;
    std::uint32_t t = 1000;
    for (const auto& s : sent) {
        a.push_back({s.byte, t});
        t += s.pauseMs;
    }
    return a;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const auto& t : texts) {
        all += t + "\n";
    }
    return all;
}

}  // namespace simtest
