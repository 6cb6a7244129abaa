#pragma once

#include <cstdint>
#include <functional>

#include "platform/Clock.h"
#include "platform/win32/WinApi.h"

// The thread's message loop and the pump that keeps the window alive while
// the user-interface thread itself does long work (an upload runs on it).
namespace platform::win32 {

// Where keyboard messages go before they are dispatched: the frame's
// accelerators, then the form's dialog navigation (Tab, arrows). While
// `holdModalLoops` says so, input that would open a menu is dropped (its
// modal loop would hold the thread's work; see ModalLoops.h).
struct CMessageRoute {
    HWND frame = nullptr;
    HACCEL accelerators = nullptr;
    HWND dialog = nullptr;
    std::function<bool()> holdModalLoops;
};
void setMessageRoute(const CMessageRoute& route);

// One message through TranslateAccelerator, IsDialogMessage, then
// TranslateMessage and DispatchMessage.
void dispatchMessage(MSG& message);

// GetMessage until WM_QUIT; its exit code. `idle` runs each time the queue
// has run empty, before the loop waits for the next message.
int runMessageLoop(const std::function<void()>& idle);

// Dispatches the messages that are waiting, one by one, until none is
// left, `stop` says so (asked before each) or the quit message comes (it is
// left in the queue for the main loop). isPumping() is true meanwhile.
void pumpPending(const std::function<bool()>& stop);
bool isPumping();

// The clock of a run on the user-interface thread: its sleep lasts at least
// the time asked for and dispatches the messages that come meanwhile (until
// `stop` says so), so the window repaints and animations move. On any other
// thread it sleeps plainly.
class CWin32Clock final : public CClock {
public:
    explicit CWin32Clock(std::function<bool()> stop);
    std::uint32_t tickCount() override;
    std::uint64_t microseconds() override;
    void sleep(std::uint32_t ms) override;

private:
    std::function<bool()> m_stop;
    DWORD m_uiThread;
};

}  // namespace platform::win32
