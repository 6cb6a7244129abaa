#pragma once

#include <optional>
#include <string>
#include <string_view>

// The seam through which tests drive the real program. Inert unless the
// environment names the files:
//   TARNEL_TEST_SCRIPT  answers, one a line, taken in order by the dialogs:
//                       "OK" or "CANCEL" for a message box, "FILE <path>" or
//                       "CANCEL" for the file-open dialog.
//   TARNEL_TEST_LOG     every box and dialog shown, and the program's events,
//                       appended one a line with tab-separated fields.
namespace platform {

bool testScriptActive();
// The next scripted answer; none when the script is used up or absent.
std::optional<std::string> nextTestAnswer();
bool testLogActive();
void testLog(std::string_view line);
// Newlines and tabs of a text written as \n and \t, for one log line.
std::string escapeForLog(std::string_view text);

}  // namespace platform
