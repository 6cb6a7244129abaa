#pragma once

#include "platform/win32/WinApi.h"

// The program declares itself DPI-aware (its manifest), so the system does
// not stretch its windows: sizes given for 96 dots per inch, and the
// pictures drawn for it, grow with the screen's density as the dialog-unit
// forms do.
namespace platform::win32 {

// The screen's dots per inch (96 where it cannot be read).
int screenDpi();

// Pixels for 96 dots per inch, at the screen's density.
int scaledToScreen(int pixels);

// A copy of a bitmap at the screen's density (the bitmap itself, when the
// screen is at 96 dots per inch or the copy cannot be made); the bitmap
// passed is left to its owner.
HBITMAP scaledBitmap(HBITMAP bitmap);

}  // namespace platform::win32
