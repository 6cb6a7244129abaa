#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/MessageBox.h"

namespace testsupport {

// A box as it was shown.
struct ShownBox {
    std::string text;
    std::string caption;
    platform::BoxStyle style;
    std::string detail;
};

// The boxes given to a document or form under test: each is recorded, then
// `m_onBox` runs (if set), then it is answered from `m_answers` (Ok once
// they are used up). The recorder outlives what it is given to.
class CBoxRecorder {
public:
    platform::BoxReporter reporter()
    {
        return [this](const std::string& text, const std::string& caption, platform::BoxStyle style,
                      const std::string& detail) {
            m_boxes.push_back({text, caption, style, detail});
            if (m_onBox) {
                m_onBox();
            }
            if (m_answers.empty()) {
                return platform::Answer::Ok;
            }
            const platform::Answer answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        };
    }

    std::vector<ShownBox> m_boxes;
    std::deque<platform::Answer> m_answers;
    std::function<void()> m_onBox;
};

// For tests of code that reports to its caller, not to the user: a box
// fails the test (and is answered Ok so that the code goes on).
inline platform::BoxReporter failingBoxes()
{
    return [](const std::string& text, const std::string&, platform::BoxStyle, const std::string&) {
        ADD_FAILURE() << "message box: " << text;
        return platform::Answer::Ok;
    };
}

}  // namespace testsupport
