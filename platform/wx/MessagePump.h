#pragma once

#include <cstdint>
#include <functional>

#include "platform/Clock.h"

// Keeping the window alive while the user-interface thread itself does long
// work (an upload runs on it): dispatch what the window system has waiting.
namespace platform::gui {

// Dispatches the events that are waiting, one by one, until none is left,
// `stop` says so (checked before each one) or the application quits. The
// tool's idle-time updates (the toolbar's button states) are held back
// meanwhile: isPumping() is true.
void pumpPending(const std::function<bool()>& stop);

// True while pumpPending or CGuiClock::sleep runs.
bool isPumping();

// Set by the application when its main loop is asked to end.
void setQuitRequested();
bool quitRequested();

// The clock of a run on the user-interface thread: its sleep lasts at least
// the time asked for, and meanwhile dispatches events as they arrive (until
// `stop` says so), so the window repaints and animations move during long
// pauses. Without a running event loop it sleeps plainly.
class CGuiClock final : public CClock {
public:
    explicit CGuiClock(std::function<bool()> stop);
    std::uint32_t tickCount() override;
    std::uint64_t microseconds() override;
    void sleep(std::uint32_t ms) override;

private:
    std::function<bool()> m_stop;
};

}  // namespace platform::gui
