#include "platform/MessageBox.h"

#include <iostream>
#include <utility>

namespace platform {
namespace {

DetailedMessageBoxHandler& handler()
{
    static DetailedMessageBoxHandler h;
    return h;
}

}  // namespace

int messageBox(const std::string& text, const std::string& caption, unsigned style)
{
    return messageBox(text, caption, style, std::string());
}

int messageBox(const std::string& text, const std::string& caption, unsigned style,
               const std::string& detail)
{
    if (handler()) {
        return handler()(text, caption, style, detail);
    }
    std::cerr << caption << ": " << text << '\n';
    if (!detail.empty()) {
        std::cerr << "  " << detail << '\n';
    }
    return IDOK;
}

void setMessageBoxHandler(MessageBoxHandler h)
{
    if (!h) {
        handler() = nullptr;
        return;
    }
    handler() = [h = std::move(h)](const std::string& text, const std::string& caption,
                                   unsigned style,
                                   const std::string&) { return h(text, caption, style); };
}

void setDetailedMessageBoxHandler(DetailedMessageBoxHandler h)
{
    handler() = std::move(h);
}

}  // namespace platform
