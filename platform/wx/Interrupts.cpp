#include "platform/wx/Interrupts.h"

#include <array>

#include <glib-unix.h>
#include <signal.h>

namespace platform::gui {

namespace {

struct CCaught {
    std::function<void(int)> onInterrupt;
    int signal = 0;
};

gboolean onSignal(gpointer data)
{
    const auto* caught = static_cast<const CCaught*>(data);
    if (caught->onInterrupt) {
        caught->onInterrupt(caught->signal);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void catchInterrupts(std::function<void(int signal)> onInterrupt)
{
    // One a signal, for the life of the process (the sources stay).
    static std::array<CCaught, 3> caught;
    constexpr std::array<int, 3> kNumbers = {SIGINT, SIGTERM, SIGHUP};
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        caught[i].onInterrupt = onInterrupt;
        caught[i].signal = kNumbers[i];
        g_unix_signal_add(kNumbers[i], onSignal, &caught[i]);
    }
}

}  // namespace platform::gui
