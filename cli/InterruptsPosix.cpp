#include <signal.h>

#include "cli/Interrupts.h"

namespace cli {

namespace {

std::atomic<std::atomic<bool>*> g_interrupted{nullptr};

void onInterrupt(int)
{
    if (std::atomic<bool>* interrupted = g_interrupted.load()) {
        interrupted->store(true);
    }
}

}  // namespace

// Ctrl-C, SIGTERM and the terminal's hang-up.
void catchInterrupts(std::atomic<bool>& interrupted)
{
    g_interrupted.store(&interrupted);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

const char* interruptNames()
{
    return "Ctrl-C, SIGTERM, or the terminal hung up";
}

void ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace cli
