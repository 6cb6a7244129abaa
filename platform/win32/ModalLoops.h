#pragma once

#include "platform/win32/WinApi.h"

// The system's modal loops (menu tracking, a context menu, moving or sizing a
// window) dispatch messages of their own and return to the caller only when
// they end. Long work on the user-interface thread whose pauses must keep to
// time (an upload) holds still meanwhile, so while it runs they are kept out.
namespace platform::win32 {

// A WM_SYSCOMMAND that would start one: move, size, the menu bar or the
// system menu from the keyboard or the mouse.
bool startsModalLoop(WPARAM sysCommand);

// An input message whose default handling starts one, in whichever window
// has the focus: a context menu (a control's own, or the system menu on the
// caption) from the right button, the menu key or Shift+F10; the menu bar
// or the system menu from the keyboard (Alt, F10, Alt with a letter or the
// space bar). Alt+F4 is none of them.
bool opensModalLoop(const MSG& message);

}  // namespace platform::win32
