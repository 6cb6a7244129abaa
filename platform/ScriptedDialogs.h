#pragma once

#include <string>

#include "platform/MessageBox.h"

// The dialogs as a test script answers them (platform/TestScript.h), and
// the log line of every box shown: the same for each toolkit's dialogs.
namespace platform {

// The log line of a box and the button that answered it.
void logMessageBox(const std::string& text, const std::string& caption, BoxStyle style,
                   const std::string& detail, Answer result);

// A box the script answers: its next answer, OK where it has none (a box
// without Cancel answers Ok to "CANCEL" too); logged.
Answer scriptedMessageBox(const std::string& text, const std::string& caption, BoxStyle style,
                          const std::string& detail);

// The file-open dialog the script answers: the path of "FILE <path>", empty
// for anything else or none; logged.
std::string scriptedOpenFile();

}  // namespace platform
