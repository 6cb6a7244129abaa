#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/CDeviceProgrammerAnswer.h"

using protocol::AnswerWindow;
using protocol::describeMissingAnswer;
using transport::CKoraComm;

namespace {

using Readings = std::vector<CKoraComm::Reading>;

// FB went out at 1000 ms; the window after it is 100 ms.
constexpr AnswerWindow kWindow{1000, 100};

Readings noise(std::size_t n, std::uint32_t fromMs)
{
    Readings r;
    for (std::size_t i = 0; i < n; ++i) {
        r.push_back({0x00, fromMs + static_cast<std::uint32_t>(i) * 50});
    }
    return r;
}

Readings with(Readings r, CKoraComm::Reading last)
{
    r.push_back(last);
    return r;
}

// What the detail of a 103 says about what came instead of the answer.
TEST(MissingAnswer, SaysWhatCameInstead)
{
    const struct {
        const char* name;
        Readings readings;
        std::size_t count;
        int queued;
        bool listening;
        std::string text;
    } cases[] = {
        {"silent line", {}, 0, 0, true, "nothing at all came"},
        {"line gone", {}, 0, -1, true, "nothing at all came"},
        {"wrong byte", {{0x55, 1005}}, 1, 0, true, "0x55 instead of 0xB0"},
        {"noise then a wrong byte",
         {{0x00, 400}, {0xB1, 1010}},
         2,
         0,
         true,
         "0x00 0xB1 instead of 0xB0"},
        {"more bytes than are listed", noise(10, 0), 10, 0, true,
         "0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 and 2 more instead of 0xB0"},
        {"more read than kept", noise(3, 0), 70, 0, true,
         "0x00 0x00 0x00 and 67 more instead of 0xB0"},
        {"answer read but its pause ran past the window",
         {{0xB0, 1070}},
         1,
         0,
         true,
         "0xB0 came 70 ms after FB, too late for the 100 ms window (the link pauses 50 ms after "
         "each "
         "byte it takes)"},
        {"other bytes before the answer", with(noise(5, 850), {0xB0, 1100}), 6, 0, true,
         "5 other bytes before the 0xB0 (0x00 0x00 0x00 0x00 0x00), which came 100 ms after FB, "
         "too "
         "late for the 100 ms window (the link pauses 50 ms after each byte it takes)"},
        {"one other byte before an answer read before FB",
         {{0x12, 900}, {0xB0, 980}},
         2,
         0,
         true,
         "1 other byte before the 0xB0 (0x12), which came 20 ms before FB, too late for the 100 ms "
         "window (the link pauses 50 ms after each byte it takes)"},
        {"reader behind", noise(2, 1010), 2, 3, true,
         "0x00 0x00 instead of 0xB0, and 3 more bytes had not been read when the 100 ms window "
         "after "
         "FB closed (the link takes one byte per 50 ms)"},
        {"bytes not yet read",
         {},
         0,
         1,
         true,
         "1 byte came but had not been read when the 100 ms window after FB closed"},
        {"not listening",
         {},
         0,
         2,
         false,
         "2 bytes came but were not read: the link was not listening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeMissingAnswer(c.readings, c.count, c.queued, c.listening, kWindow),
                  c.text);
    }
}

}  // namespace
