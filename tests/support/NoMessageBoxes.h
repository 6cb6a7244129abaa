#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/MessageBox.h"

namespace testsupport {

// For tests of code that reports to its caller, not to the user: a message
// box fails the test (and is answered OK so that the code goes on). Set in
// SetUpTestSuite; `platform::setMessageBoxHandler({})` puts the default back.
inline void failOnMessageBoxes()
{
    platform::setMessageBoxHandler([](const std::string& text, const std::string&, unsigned) {
        ADD_FAILURE() << "message box: " << text;
        return platform::IDOK;
    });
}

}  // namespace testsupport
