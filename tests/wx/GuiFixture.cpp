#include "tests/wx/GuiFixture.h"

#include <cstdlib>
#include <thread>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "platform/Clock.h"
#include "platform/wx/CommandIds.h"
#include "platform/wx/Dialogs.h"
#include "tests/support/Environment.h"

using app::gui::CTarnelApp;

namespace guitest {

void DesktopTest::SetUp()
{
    m_activator = std::make_unique<wxEventLoopActivator>(&m_loop);
    app().m_boxes = [this](const std::string& text, const std::string& caption,
                           platform::BoxStyle style, const std::string& detail) {
        if (m_onBox) {
            m_onBox();
        }
        platform::Answer answer = platform::Answer::Ok;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        m_boxes.push_back(
            {caption, text, style, platform::gui::dialogOwner() != nullptr, answer, detail});
        return answer;
    };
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
    m_onBox = nullptr;  // it may hold what the test's body held
    m_timers.clear();
    if (m_frame) {
        m_frame->Close(true);
    }
    runUntil([this] { return !m_frame; }, std::chrono::seconds(10));
    EXPECT_FALSE(m_frame) << "the main window did not go";
    m_instruments.clear();
    app().m_boxes = platform::gui::toolkitMessageBoxes();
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

namespace {

// The toolkit's toolbar: the bar's own widget or one inside it.
GtkToolbar* findToolbar(GtkWidget* widget)
{
    if (!widget || GTK_IS_TOOLBAR(widget)) {
        return widget ? GTK_TOOLBAR(widget) : nullptr;
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkToolbar* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) {
        found = findToolbar(GTK_WIDGET(child->data));
    }
    g_list_free(children);
    return found;
}

}  // namespace

void DesktopTest::clickTool(int commandId)
{
    ASSERT_TRUE(m_frame && m_frame->toolBar());
    wxToolBar* bar = m_frame->toolBar();
    const int position = bar->GetToolPos(platform::gui::toToolkitId(commandId));
    ASSERT_GE(position, 0);
    GtkToolbar* toolbar = findToolbar(bar->GetHandle());
    ASSERT_TRUE(toolbar);
    GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, position);
    ASSERT_TRUE(item);
    GtkAllocation box{};
    gtk_widget_get_allocation(GTK_WIDGET(item), &box);
    ASSERT_GT(box.width, 0);
    // The button's centre on the screen, by way of the main window.
    GtkWidget* top = m_frame->GetHandle();
    int x = 0, y = 0, originX = 0, originY = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(item), top, box.width / 2,
                                                 box.height / 2, &x, &y));
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    clickAtScreen(wxPoint(originX + x, originY + y));
}

void DesktopTest::clickAt(wxWindow* window, const wxPoint& point)
{
    clickAtScreen(window->ClientToScreen(point));
}

void DesktopTest::clickAtScreen(const wxPoint& point)
{
    wxUIActionSimulator mouse;
    ASSERT_TRUE(mouse.MouseMove(point));
    ASSERT_TRUE(mouse.MouseClick());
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
             testsupport::unopenablePort(m_dir.path(), comNumber).c_str(), 1);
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
