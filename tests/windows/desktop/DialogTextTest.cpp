// The window system's boxes and the file dialog get their texts in UTF-16:
// the accented letters of the cipher messages and the German title and
// filter of the file dialog arrive whole, and the boxes answer as pressed.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "firmware/CTextError.h"
#include "platform/MessageBox.h"
#include "platform/win32/Dialogs.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/WinApi.h"

namespace {

using platform::win32::widen;

// A message box's text control, and the file dialog's file-type box.
constexpr int kBoxTextId = 0xFFFF;
constexpr int kFileTypeId = 0x470;

// On a thread of its own, waits for a shown top-level window with the
// title, reads the text of one of its controls, and presses a button.
class CDialogWatcher {
public:
    CDialogWatcher(const std::string& title, int controlId, int button)
        : m_thread([this, title = widen(title), controlId, button] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (std::chrono::steady_clock::now() < deadline) {
                  HWND window = FindWindowW(nullptr, title.c_str());
                  if (window && IsWindowVisible(window)) {
                      wchar_t text[1024] = L"";
                      GetDlgItemTextW(window, controlId, text, 1024);
                      m_text = text;
                      m_found = true;
                      PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
                      return;
                  }
                  Sleep(20);
              }
          })
    {
    }
    ~CDialogWatcher() { join(); }
    void join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool found() const { return m_found; }
    const std::wstring& text() const { return m_text; }

private:
    std::wstring m_text;
    std::atomic<bool> m_found{false};
    std::thread m_thread;
};

class DialogTextTest : public ::testing::Test {
protected:
    const platform::BoxReporter m_boxes = platform::win32::systemMessageBoxes();
};

TEST_F(DialogTextTest, CipherMessagesKeepTheirAccents)
{
    for (const char* message : {firmware::text_errors::kNoColumn, firmware::text_errors::kNoRow}) {
        CDialogWatcher watcher("Tarnel Error", kBoxTextId, IDOK);
        const platform::Answer answer = m_boxes(message, "Tarnel Error", platform::kErrorBox, {});
        watcher.join();
        ASSERT_TRUE(watcher.found()) << "no box captioned Tarnel Error";
        EXPECT_EQ(watcher.text(), widen(message));
        EXPECT_EQ(answer, platform::Answer::Ok);
    }
}

TEST_F(DialogTextTest, ErrorBoxShowsTheDetailAndAnswersCancel)
{
    CDialogWatcher watcher("Tarnel error", kBoxTextId, IDCANCEL);
    const platform::Answer answer =
        m_boxes("Could not open port.", "Tarnel error", platform::kErrorOkCancelBox,
                "\\\\.\\COM1: no such device");
    watcher.join();
    ASSERT_TRUE(watcher.found());
    EXPECT_EQ(watcher.text(), L"Could not open port.\n\n\\\\.\\COM1: no such device");
    EXPECT_EQ(answer, platform::Answer::Cancel);
}

TEST_F(DialogTextTest, FileDialogHasItsGermanTitleAndFilter)
{
    CDialogWatcher watcher("Öffnen", kFileTypeId, IDCANCEL);
    const std::string path = platform::win32::openFileDialog();
    watcher.join();
    ASSERT_TRUE(watcher.found()) << "no dialog titled Öffnen";
    EXPECT_EQ(watcher.text(), L"Alle Dateien (*.*)");
    EXPECT_EQ(path, "");
}

}  // namespace
