#pragma once

#include <functional>
#include <string>

// Message boxes in the program's own words. Each window layer maps them to
// its toolkit's box (platform/wx/Dialogs.cpp, platform/win32/WindowValues.h).
namespace platform {

enum class BoxButtons { Ok, OkCancel };
enum class BoxIcon { None, Error };

struct BoxStyle {
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;

    bool operator==(const BoxStyle&) const = default;
};

// The boxes the tool shows: a file it cannot read (OK), a failed step of an
// upload (OK goes on, Cancel ends the tool).
inline constexpr BoxStyle kErrorBox{BoxButtons::Ok, BoxIcon::Error};
inline constexpr BoxStyle kErrorOkCancelBox{BoxButtons::OkCancel, BoxIcon::Error};

// The button pressed. A box without Cancel answers Ok, also when closed.
enum class Answer { Ok, Cancel };

// Shows a box and gives the button pressed; `detail` (what the layer below
// knew of the failure: device, system error, who holds the port) goes under
// the text, and empty shows the plain box. Whatever raises boxes is handed
// one by its owner: the desktop tool's shows the toolkit's box, the command
// line's says nothing, a test's records.
using BoxReporter = std::function<Answer(const std::string& text, const std::string& caption,
                                         BoxStyle style, const std::string& detail)>;

}  // namespace platform
