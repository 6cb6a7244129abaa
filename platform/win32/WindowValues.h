#pragma once

#include "platform/MessageBox.h"
#include "platform/WindowResources.h"
#include "platform/win32/WinApi.h"

// The program's own words for the window system's values, in one place: the
// message boxes' styles and answers, the accelerators' keys.
namespace platform::win32 {

UINT messageBoxStyle(BoxStyle style);
// What MessageBoxW returned, for a box of `style`: its close button is its
// Cancel where it has one, else its OK.
Answer answerOf(int result, BoxStyle style);
WORD virtualKey(Key key);

}  // namespace platform::win32
