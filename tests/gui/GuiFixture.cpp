#include "tests/gui/GuiFixture.h"

#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/CommandIds.h"
#include "platform/gui/Dialogs.h"

namespace guitest {

void DesktopTest::SetUp()
{
    m_activator = std::make_unique<wxEventLoopActivator>(&m_loop);
    platform::setMessageBoxHandler([this](const std::string& text, const std::string& caption,
                                          unsigned style) {
        int answer = platform::IDOK;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        m_boxes.push_back({caption, text, style, platform::gui::dialogOwner() != nullptr, answer});
        return answer;
    });
    platform::gui::setFileDialogHandler([this] {
        ++m_fileDialogs;
        if (m_filesToOpen.empty()) {
            return std::string{};
        }
        std::string path = m_filesToOpen.front();
        m_filesToOpen.pop_front();
        return path;
    });
    for (int n = 1; n <= 10; ++n) {
        unopenablePort(n);
    }
}

void DesktopTest::TearDown()
{
    m_timers.clear();
    if (m_frame) {
        m_frame->Close(true);
    }
    runUntil([this] { return !m_frame; }, std::chrono::seconds(10));
    EXPECT_FALSE(m_frame) << "the main window did not go";
    m_instruments.clear();
    platform::setMessageBoxHandler({});
    platform::gui::setFileDialogHandler({});
    m_activator.reset();
}

CTarnelApp& DesktopTest::app()
{
    return static_cast<CTarnelApp&>(*wxTheApp);
}

void DesktopTest::startTool(const std::optional<std::string>& path)
{
    ASSERT_TRUE(app().createShell(path));
    m_frame = app().mainFrame();
    settle();
}

void DesktopTest::command(int commandId, Source source)
{
    ASSERT_TRUE(m_frame);
    wxCommandEvent event(wxEVT_MENU, platform::gui::toToolkitId(commandId));
    if (source == Source::Toolbar) {
        event.SetEventObject(m_frame->toolBar());
    } else {
        event.SetEventObject(m_frame->GetMenuBar());
    }
    m_frame->GetEventHandler()->ProcessEvent(event);
}

sim::CInstrumentSim& DesktopTest::instrument(int comNumber, sim::SimOptions options)
{
    m_instruments.push_back(
        std::make_unique<sim::CInstrumentSim>(platform::systemClock(), options));
    auto& sim = *m_instruments.back();
    sim.start();
    ::setenv(("TARNEL_COM" + std::to_string(comNumber)).c_str(), sim.slavePath().c_str(), 1);
    return sim;
}

void DesktopTest::unopenablePort(int comNumber)
{
    ::setenv(("TARNEL_COM" + std::to_string(comNumber)).c_str(),
             (m_dir.path() + "/no-such-port-" + std::to_string(comNumber)).c_str(), 1);
}

bool DesktopTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        m_loop.DispatchTimeout(10);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

void DesktopTest::settle(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    runUntil([until] { return std::chrono::steady_clock::now() >= until; }, time * 2);
}

void DesktopTest::after(int ms, std::function<void()> action)
{
    m_timers.push_back(std::make_unique<CallbackTimer>(std::move(action)));
    m_timers.back()->StartOnce(ms);
}

std::string DesktopTest::writeFirmware(const std::string& name, int pages, int firstPage)
{
    std::vector<testsupport::Segment> segments;
    for (int i = 0; i < pages; ++i) {
        testsupport::Segment segment;
        segment.address = static_cast<std::uint32_t>(firstPage + i) << 8;
        for (int b = 0; b < 256; ++b) {
            segment.bytes.push_back(static_cast<std::uint8_t>(b * 7 + i));
        }
        segments.push_back(segment);
    }
    std::string path = m_dir.file(name);
    testsupport::writeFile(path, testsupport::writeS2Records(segments, {32, "test", "\r\n"}));
    return path;
}

}  // namespace guitest
