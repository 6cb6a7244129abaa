#include "cli/Interrupts.h"

#include <pthread.h>
#include <signal.h>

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

// The three events are blocked on this thread and come when unblocked.
struct CHeldInterrupts::State {
    sigset_t before{};
};

CHeldInterrupts::CHeldInterrupts() : m_state(std::make_unique<State>())
{
    sigset_t held;
    sigemptyset(&held);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&held, number);
    }
    pthread_sigmask(SIG_BLOCK, &held, &m_state->before);
}

CHeldInterrupts::~CHeldInterrupts()
{
    pthread_sigmask(SIG_SETMASK, &m_state->before, nullptr);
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
