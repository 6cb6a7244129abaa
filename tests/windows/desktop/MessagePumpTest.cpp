// The user-interface thread's pump and clock: messages that come during a
// pause are dispatched, a stop request and the quit message end the pump,
// and a pause with the quit message queued does not spin.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/MessagePump.h"
#include "platform/win32/WinApi.h"

namespace {

using platform::win32::CWin32Clock;
using platform::win32::pumpPending;
using Clock = std::chrono::steady_clock;

int g_handled = 0;

LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        ++g_handled;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The thread's CPU time so far, in milliseconds.
double threadCpuMs()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

class MessagePumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_handled = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = countingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TarnelPumpTest";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"TarnelPumpTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND m_window = nullptr;
};

TEST_F(MessagePumpTest, PauseDispatchesWhatComesMeanwhileAndLastsItsTime)
{
    CWin32Clock clock([] { return false; });
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(m_window, WM_APP, 0, 0);
    });
    const auto start = Clock::now();
    clock.sleep(300);
    const auto elapsed = Clock::now() - start;
    poster.join();
    EXPECT_EQ(g_handled, 1);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

TEST_F(MessagePumpTest, PumpStopsWhenAskedAndLeavesTheRest)
{
    for (int i = 0; i < 3; ++i) {
        PostMessageW(m_window, WM_APP, 0, 0);
    }
    pumpPending([] { return g_handled >= 1; });
    EXPECT_EQ(g_handled, 1);
    pumpPending(nullptr);
    EXPECT_EQ(g_handled, 3);
}

// The system hands the quit message out once the posted ones are taken.
TEST_F(MessagePumpTest, QuitMessageStaysForTheMainLoop)
{
    PostMessageW(m_window, WM_APP, 0, 0);
    PostQuitMessage(7);
    PostMessageW(m_window, WM_APP, 0, 0);
    pumpPending(nullptr);
    EXPECT_EQ(g_handled, 2);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

// The quit message stays queued, and a wait for input ends at once on it:
// the pause must not turn into a loop of such waits.
TEST_F(MessagePumpTest, PauseWithTheQuitMessageQueuedDoesNotSpin)
{
    CWin32Clock clock([] { return false; });
    PostQuitMessage(0);
    const double before = threadCpuMs();
    const auto start = Clock::now();
    clock.sleep(500);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(500));
    EXPECT_LT(threadCpuMs() - before, 50.0);
}

}  // namespace
