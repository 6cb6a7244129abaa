// The upload run's errors: each shown in the OK/Cancel box captioned
// "Tarnel error", OK going on as the run allows, Cancel closing the tool.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/CTarnelDoc.h"
#include "app/wx/CGifAnimationCtrl.h"
#include "platform/MessageBox.h"
#include "platform/wx/CInstanceLock.h"
#include "platform/wx/CStaticText.h"
#include "platform/wx/Dialogs.h"
#include "protocol/CDeviceProgrammer.h"
#include "res/ResourceIds.h"
#include "tests/wx/GuiFixture.h"

namespace guitest {
namespace {

using platform::gui::CInstanceLock;
using ::testing::HasSubstr;
constexpr platform::BoxStyle kErrorBox = platform::kErrorOkCancelBox;

// The name of the first themed icon shown inside `widget`, or empty.
std::string shownIconName(GtkWidget* widget)
{
    if (GTK_IS_IMAGE(widget) && gtk_widget_get_visible(widget) &&
        gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME) {
        const gchar* name = nullptr;
        gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
        return name ? name : "";
    }
    std::string found;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && found.empty(); child = child->next) {
            found = shownIconName(GTK_WIDGET(child->data));
        }
        g_list_free(children);
    }
    return found;
}

class ErrorPathTest : public DesktopTest {
protected:
    // A port that was there at start-up and is gone when the run opens it.
    void startWithVanishingPort()
    {
        instrument(1);
        startTool(writeFirmware("fw.mot", 1));
        unopenablePort(1);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : m_boxes) {
            out.push_back(box.text);
        }
        return out;
    }

    void expectNoCompletion()
    {
        EXPECT_FALSE(form()->doneTextControl()->IsShown());
        EXPECT_FALSE(form()->m_disconnectAnimation->IsShown());
        EXPECT_FALSE(form()->m_connectAnimation->IsShown());
        EXPECT_FALSE(view()->m_done);
        EXPECT_FALSE(app().document()->m_busy);
    }
};

TEST_F(ErrorPathTest, PortThatCannotBeOpenedReportsOpenThenSetUpThenTheTransfer)
{
    startWithVanishingPort();
    command(res::ID_UPLOAD);
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].text, "Could not open port.");
    EXPECT_EQ(m_boxes[1].text, "Could not set port timeout.");
    // The transfer then fails on the line that is not there.
    EXPECT_EQ(m_boxes[2].text, "Bytes written inconsistent with desired write.");
    for (const auto& box : m_boxes) {
        EXPECT_EQ(box.caption, "Tarnel error");
        EXPECT_EQ(box.style, kErrorBox);
        EXPECT_TRUE(box.hadOwner);
    }
    // Under each message, what the serial layer knew: the device, the step
    // and the system's reason.
    const std::string device = m_dir.path() + "/no-such-port-1";
    EXPECT_THAT(m_boxes[0].detail, HasSubstr(device));
    EXPECT_THAT(m_boxes[0].detail, HasSubstr(std::strerror(ENOENT)));
    // The set-up fails on the port that never opened, and says why.
    EXPECT_THAT(m_boxes[1].detail, HasSubstr(device));
    EXPECT_THAT(m_boxes[2].detail, HasSubstr("not written"));
    EXPECT_EQ(view()->m_cancelled, 1);
    expectNoCompletion();

    // The latch holds: a later run reports nothing and opens nothing.
    instrument(1);
    command(res::ID_UPLOAD);
    EXPECT_EQ(m_boxes.size(), 3u);
    expectNoCompletion();
}

TEST_F(ErrorPathTest, SilentInstrumentIsReportedAsNoConnection)
{
    sim::SimOptions silent;
    silent.silent = true;
    auto& sim = instrument(1, silent);
    startTool(writeFirmware("fw.mot", 2));
    command(res::ID_UPLOAD);
    ASSERT_EQ(texts(), std::vector<std::string>{"Could not connect to device."});
    EXPECT_EQ(m_boxes[0].caption, "Tarnel error");
    EXPECT_THAT(m_boxes[0].detail, HasSubstr("no answer 0xB0"));
    EXPECT_THAT(m_boxes[0].detail, HasSubstr(sim.slavePath()));
    EXPECT_TRUE(sim.report().pages.empty());
    EXPECT_EQ(view()->m_cancelled, 1);
    expectNoCompletion();
}

// A port that another program holds: the box names the holder.
TEST_F(ErrorPathTest, BusyPortNamesItsHolder)
{
    auto& sim = instrument(1);
    startTool(writeFirmware("fw.mot", 1));
    const int held = ::open(sim.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    m_answers.push_back(platform::Answer::Cancel);
    command(res::ID_UPLOAD);
    ::close(held);
    ASSERT_EQ(texts(), std::vector<std::string>{"Could not open port."});
    EXPECT_THAT(m_boxes[0].detail, HasSubstr(sim.slavePath() + " is busy"));
    EXPECT_THAT(m_boxes[0].detail, HasSubstr("process " + std::to_string(::getpid())));
}

// The toolkit's own box, as a user sees it: the message, the detail under
// it, and the error icon (found in the installed icon theme).
TEST_F(ErrorPathTest, ToolkitBoxShowsTheDetailUnderTheMessageWithTheErrorIcon)
{
    startTool();
    bool found = false;
    std::string text, secondary, icon;
    after(300, [&] {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            GtkWidget* widget = GTK_WIDGET(w->data);
            if (!GTK_IS_MESSAGE_DIALOG(widget) || !gtk_widget_get_visible(widget)) {
                continue;
            }
            found = true;
            gchar* primary = nullptr;
            gchar* second = nullptr;
            g_object_get(widget, "text", &primary, "secondary-text", &second, nullptr);
            text = primary ? primary : "";
            secondary = second ? second : "";
            g_free(primary);
            g_free(second);
            icon = shownIconName(widget);
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
    });
    const platform::Answer answer = platform::gui::toolkitMessageBoxes()(
        "Could not open port.", "Tarnel error", kErrorBox, "/dev/ttyUSB0: no such device");
    EXPECT_EQ(answer, platform::Answer::Ok);
    ASSERT_TRUE(found) << "no message box was shown";
    EXPECT_EQ(text, "Could not open port.");
    EXPECT_EQ(secondary, "/dev/ttyUSB0: no such device");
    ASSERT_FALSE(icon.empty()) << "the box shows no icon";
    EXPECT_THAT(icon, HasSubstr("error"));
    EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon.c_str()))
        << icon << " is missing from the icon theme";
}

TEST_F(ErrorPathTest, CancelClosesTheToolAndReleasesEverything)
{
    startWithVanishingPort();
    m_answers.push_back(platform::Answer::Cancel);
    command(res::ID_UPLOAD);
    // No further box after the Cancel: the run takes no further step.
    ASSERT_EQ(texts(), std::vector<std::string>{"Could not open port."});
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->m_cancelled, 1);
    EXPECT_EQ(view()->m_programmer, nullptr);
    EXPECT_EQ(view()->m_instanceMutex, nullptr);
    // The single-instance lock is free again at once.
    CInstanceLock::Result result;
    auto lock = CInstanceLock::create("tarnel.exe", result);
    EXPECT_EQ(result, CInstanceLock::Result::Acquired);
    EXPECT_TRUE(runUntil([this] { return frame() == nullptr; }, std::chrono::seconds(5)));
}

TEST_F(ErrorPathTest, ErrorBoxShowsTheMessageOfItsIdOrTimeoutError)
{
    startTool();
    const std::pair<int, const char*> cases[] = {
        {103, "Could not connect to device."},
        {112, "Bytes written inconsistent with desired write."},
        {0, "Timeout error"},     // no message number given
        {4711, "Timeout error"},  // a number the table lacks
    };
    for (const auto& [id, text] : cases) {
        m_boxes.clear();
        EXPECT_EQ(view()->reportError(id), 0);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, text) << id;
        EXPECT_EQ(m_boxes[0].caption, "Tarnel error");
        EXPECT_EQ(m_boxes[0].style, kErrorBox);
    }
    // OK leaves everything in place.
    EXPECT_NE(view()->m_programmer, nullptr);
    EXPECT_EQ(view()->m_cancelled, 0);
}

// A run with nothing to send says so and touches no port; no completion,
// and the latch stays open for a run with a proper file.
struct NoPagesCase {
    const char* name;
    const char* file;  // written with this content; null: not written at all
};

class NoPagesTest : public ErrorPathTest, public ::testing::WithParamInterface<NoPagesCase> {};

TEST_P(NoPagesTest, ReportsNoPagesAndOpensNoPort)
{
    const NoPagesCase& c = GetParam();
    auto& sim = instrument(1);
    const std::string path = m_dir.file(c.name);
    if (c.file) {
        testsupport::writeFile(path, c.file);
    }
    m_answers.push_back(platform::Answer::Ok);
    startTool(path);
    m_boxes.clear();  // the document's own report of an unreadable file
    bool portOpenAtBox = true;
    m_onBox = [&] {
        auto* link = view()->m_programmer ? view()->m_programmer->link() : nullptr;
        portOpenAtBox = link && link->isOpen();
    };
    ASSERT_TRUE(frame()->menuItemEnabled(res::ID_UPLOAD));
    command(res::ID_UPLOAD);
    ASSERT_EQ(texts(), std::vector<std::string>{"No firmware pages to upload."});
    EXPECT_EQ(m_boxes[0].caption, "Tarnel error");
    EXPECT_FALSE(portOpenAtBox);
    EXPECT_TRUE(sim.report().lineSpeeds.empty()) << "bytes reached the instrument";
    EXPECT_EQ(view()->m_cancelled, 0);
    expectNoCompletion();
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_UPLOAD));
}

INSTANTIATE_TEST_SUITE_P(Files, NoPagesTest,
                         ::testing::Values(NoPagesCase{"header-only.mot",
                                                       "S00600004844521B\r\nS9030000FC\r\n"},
                                           NoPagesCase{"missing.mot", nullptr},
                                           NoPagesCase{"notes.txt", "S00600004844521B\r\n"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace guitest
