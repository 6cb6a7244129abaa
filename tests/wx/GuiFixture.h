#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "app/CTarnelView.h"
#include "app/wx/CMainFrame.h"
#include "app/wx/CTarnelApp.h"
#include "app/wx/CTarnelForm.h"
#include "platform/MessageBox.h"
#include "sim/CInstrumentSim.h"
#include "tests/support/FirmwareText.h"

namespace guitest {

// A message box as the tool showed it, and what it was answered.
struct ShownBox {
    std::string caption;
    std::string text;
    platform::BoxStyle style;
    bool hadOwner = false;
    platform::Answer answer = platform::Answer::Ok;
    std::string detail;  // the secondary text under the message
};

// A one-shot timer whose action runs wherever events are dispatched, also
// inside the upload run's pump: how a test acts while a run is on the stack.
class CallbackTimer : public wxTimer {
public:
    explicit CallbackTimer(std::function<void()> action) : m_action(std::move(action)) {}
    void Notify() override { m_action(); }

private:
    std::function<void()> m_action;
};

// The desktop tool in this process on a real X server (Xvfb), with scripted
// message boxes and file dialog, simulated instruments on pseudo-terminals
// as COM ports, and an event loop the test drives.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    app::gui::CTarnelApp& app();
    app::gui::CMainFrame* frame() { return m_frame.get(); }
    app::CTarnelView* view() { return m_frame ? m_frame->GetActiveView() : nullptr; }
    app::gui::CTarnelForm* form() { return m_frame ? m_frame->form() : nullptr; }

    // Starts the tool as `tarnel [path]`.
    void startTool(const std::optional<std::string>& path = std::nullopt);
    // A command from the menu or a shortcut, or from a toolbar button, sent
    // straight to the frame (the update handler decides).
    enum class Source { Menu, Toolbar };
    void command(int commandId, Source source = Source::Menu);
    // A real left click through the X server: on a toolbar button, or at a
    // point of a window (client coordinates). The click arrives once events
    // are dispatched.
    void clickTool(int commandId);
    void clickAt(wxWindow* window, const wxPoint& point);

    // A simulated instrument behind COMn.
    sim::CInstrumentSim& instrument(int comNumber, sim::SimOptions options = {});
    // COMn names a device that cannot be opened.
    void unopenablePort(int comNumber);

    // Dispatches events (with idle time) until `done` or the limit.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Lets the window settle: events and idle time for a moment.
    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(100));
    // Runs `action` once, `ms` after now, from the event loop.
    void after(int ms, std::function<void()> action);

    // A firmware file of S2 pages, each full of `fill`+i bytes, at page numbers
    // first, first+1, ...
    std::string writeFirmware(const std::string& name, int pages, int firstPage = 0x0100);

    std::vector<ShownBox> m_boxes;
    std::deque<platform::Answer> m_answers;  // box answers in order; Ok once used up
    std::function<void()> m_onBox;           // runs as each box is shown
    std::deque<std::string> m_filesToOpen;   // file dialog answers; cancel once used up
    int m_fileDialogs = 0;
    testsupport::TempDir m_dir;

private:
    void clickAtScreen(const wxPoint& point);

    wxGUIEventLoop m_loop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
    wxWeakRef<app::gui::CMainFrame> m_frame;
    std::vector<std::unique_ptr<sim::CInstrumentSim>> m_instruments;
    std::vector<std::unique_ptr<CallbackTimer>> m_timers;
};

}  // namespace guitest
