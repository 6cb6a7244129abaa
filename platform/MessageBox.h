#pragma once

#include <functional>
#include <string>

namespace platform {

// Message-box styles and answers, as the application uses them.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ICONHAND = 0x10,
};
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
};

// Shows a message box and returns the button pressed. Without a window
// toolkit the text goes to standard error and the answer is IDOK.
int messageBox(const std::string& text, const std::string& caption, unsigned style);
// The same with a secondary text under the message: what the layer below
// knew of the failure (device, system error, who holds the port). Empty
// `detail` shows the plain box.
int messageBox(const std::string& text, const std::string& caption, unsigned style,
               const std::string& detail);

// The seam: the desktop tool installs its toolkit's box; tests install a
// recorder that answers as scripted. An empty handler restores the default.
// A handler of the first kind does not see the secondary text.
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned style)>;
void setMessageBoxHandler(MessageBoxHandler handler);
using DetailedMessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned style,
                      const std::string& detail)>;
void setDetailedMessageBoxHandler(DetailedMessageBoxHandler handler);

}  // namespace platform
