#include "platform/MessageBox.h"

#include <iostream>
#include <utility>

namespace platform {
namespace {

MessageBoxHandler& handler()
{
    static MessageBoxHandler h;
    return h;
}

}  // namespace

int messageBox(const std::string& text, const std::string& caption, unsigned style)
{
    if (handler()) {
        return handler()(text, caption, style);
    }
    std::cerr << caption << ": " << text << '\n';
    return IDOK;
}

void setMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

}  // namespace platform
