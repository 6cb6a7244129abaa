#pragma once

namespace platform::gui {

// The default GTK theme gives entries, combo boxes and progress bars heights
// far above an 8-point form's rows, so neighbouring rows would overlap. This
// trims their padding and minimum heights for the whole application, so the
// controls fit the rectangles their templates give them, and a narrow combo
// box leaves its text the room of its longest entry.
// `progressHeight` is the pixel height progress bars fill.
void applyCompactStyle(int progressHeight);

}  // namespace platform::gui
