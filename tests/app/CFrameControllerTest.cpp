// The main frame's logic without a window: a recording frame host, the real
// view on a form that forwards its frame-bound calls as every toolkit's form
// does (CUploadFormBase), and a virtual clock. A run is on the stack while
// its error box is shown: a file without pages gives one without touching
// the line.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/CFrameController.h"
#include "app/CTarnelDoc.h"
#include "app/CTarnelView.h"
#include "app/CUploadFormBase.h"
#include "app/IFrameHost.h"
#include "platform/CMemoryPort.h"
#include "platform/MessageBox.h"
#include "platform/VirtualClock.h"
#include "res/ResourceIds.h"
#include "tests/support/Files.h"
#include "tests/support/FirmwareText.h"

using app::CFrameController;
using app::CTarnelDoc;
using app::CTarnelView;
using app::FormAnimation;
using app::FormPart;
using app::IInstanceLock;
using app::InstanceLockResult;
using app::IPortScan;

namespace {

using Steps = std::vector<std::string>;

constexpr const char* kNoPages = "S00600004844521B\r\nS9030000FC\r\n";
constexpr int kFocusedControl = res::IDC_PORT;

// Records what the frame is asked to do, in order, into `steps`; keeps the
// menu items' and toolbar buttons' state instead of every call that set it.
class CRecordingHost final : public app::IFrameHost {
public:
    explicit CRecordingHost(Steps& steps) : m_steps(steps) {}

    std::string openFileDialog() override
    {
        m_steps.push_back("dialog");
        std::string answer;  // cancelled once the answers are used up
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        return answer;
    }
    // As a toolkit whose dialog gives backslashes does.
    std::string documentPath(const std::string& path) const override
    {
        std::string inside = path;
        std::replace(inside.begin(), inside.end(), '\\', '/');
        return inside;
    }
    void addRecentFile(const std::string& path) override
    {
        m_steps.push_back("recent " + path);
        m_recent.push_back(path);
    }
    void setTitle(const std::string& title) override { m_steps.push_back("title " + title); }
    void enableMenuItem(int commandId, bool enabled) override { m_menu[commandId] = enabled; }
    void enableTool(int commandId, bool enabled) override { m_tools[commandId] = enabled; }
    void dispatchPending(const std::function<bool()>& stop) override
    {
        m_steps.push_back(stop() ? "dispatch stopped" : "dispatch");
    }
    bool dispatching() const override { return m_dispatching; }
    void closeWindow() override { m_steps.push_back("close box"); }
    void postClose() override { m_steps.push_back("post close"); }
    void destroyWindow() override { m_steps.push_back("destroy"); }
    void showAbout() override { m_steps.push_back("about"); }
    void showHelp(int controlId) override
    {
        m_steps.push_back("help " + std::to_string(controlId));
    }
    int focusedControl() const override { return kFocusedControl; }
    void startContextHelp() override { m_steps.push_back("context help"); }

    std::deque<std::string> m_answers;  // the dialog's, in order
    std::vector<std::string> m_recent;
    std::map<int, bool> m_menu;
    std::map<int, bool> m_tools;
    bool m_dispatching = false;

private:
    Steps& m_steps;
};

// The form's controls as far as the view reads them back (one sorted port
// list); a display reset and the file name go into the record.
class CStubForm final : public app::CUploadFormBase {
public:
    CStubForm(CFrameController& frame, Steps& steps, platform::BoxReporter boxes)
        : CUploadFormBase(frame, std::move(boxes)), m_steps(steps)
    {
    }

    void show(FormPart) override {}
    void hide(FormPart part) override
    {
        if (part == FormPart::DoneText) {
            m_steps.push_back("reset");
        }
    }
    void setProgressRange(int, int) override {}
    void setProgressPosition(int) override {}
    int progressPosition() const override { return 0; }
    void setFileName(const std::string& name) override { m_steps.push_back("file " + name); }
    void setFileTooltip(const std::string&) override {}
    int portCount() const override { return static_cast<int>(m_ports.size()); }
    int addPort(const std::string& name, int) override
    {
        const auto at = std::lower_bound(m_ports.begin(), m_ports.end(), name);
        const int index = static_cast<int>(at - m_ports.begin());
        m_ports.insert(at, name);
        return index;
    }
    void selectPort(int index) override { m_selected = index; }
    int selectedPort() const override { return m_selected; }
    std::string portName(int index) const override
    {
        return index >= 0 && index < portCount() ? m_ports[index] : std::string();
    }
    void setPortTooltip(const std::string&) override {}
    void setDoneBackground() override {}
    void setDoneFont() override {}
    int loadAnimation(FormAnimation, const std::string&) override { return 0; }
    void startAnimation(FormAnimation) override {}
    void stopAnimation(FormAnimation) override {}

private:
    Steps& m_steps;
    std::vector<std::string> m_ports;
    int m_selected = -1;
};

class CFramePortScan final : public IPortScan {
public:
    explicit CFramePortScan(std::vector<int> found) : m_found(std::move(found)) {}
    std::vector<int> scanPorts() override
    {
        std::vector<int> list = m_found;
        list.push_back(-1);
        return list;
    }
    std::string describePort(const std::string& name) override { return name; }
    std::string describeNoPort() override { return {}; }

private:
    std::vector<int> m_found;
};

class CHeldLock final : public IInstanceLock {};

// The state of a command in the menu and on the toolbar: "on", "off", or
// "menu on, tool off" when the two disagree.
std::string stateOf(const std::map<int, bool>& menu, const std::map<int, bool>& tools, int id)
{
    const auto item = menu.find(id);
    const auto tool = tools.find(id);
    if (item == menu.end() || tool == tools.end()) {
        return "unset";
    }
    if (item->second != tool->second) {
        return std::string("menu ") + (item->second ? "on" : "off") + ", tool " +
               (tool->second ? "on" : "off");
    }
    return item->second ? "on" : "off";
}

class FrameController : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_frame.setView(nullptr);
        m_view.reset();
    }

    // The boxes of the document and the form alike: each is a step.
    platform::BoxReporter boxes()
    {
        return [this](const std::string& text, const std::string&, platform::BoxStyle,
                      const std::string&) {
            m_steps.push_back("box " + text);
            if (m_onBox) {
                m_onBox();
            }
            return m_boxAnswer;
        };
    }

    // The view on the form, as the frame's form makes it.
    void makeView()
    {
        CTarnelView::Services services;
        services.clock = std::make_unique<platform::CVirtualClock>(100000);
        services.ports = std::make_unique<CFramePortScan>(m_found);
        services.lockInstance = [](const std::string&, InstanceLockResult& result) {
            result = InstanceLockResult::Acquired;
            return std::make_unique<CHeldLock>();
        };
        services.port = m_far.makePort();
        m_view = std::make_unique<CTarnelView>(m_form, m_doc, std::move(services));
        m_frame.setView(m_view.get());
    }

    // Started with `path` on the command line (or none); the record starts
    // empty afterwards.
    void start(const std::optional<std::string>& path = std::nullopt)
    {
        makeView();
        m_frame.processCommandLine(path);
        m_steps.clear();
    }

    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir.file(name);
        testsupport::writeFile(path, content);
        return path;
    }
    std::string firmware(const std::string& name = "fw.mot")
    {
        testsupport::Segment page{0x010000, std::vector<std::uint8_t>(256, 0x5A)};
        return file(name, testsupport::writeS2Records({page}));
    }

    std::string state(int id) const { return stateOf(m_host.m_menu, m_host.m_tools, id); }
    // Upload, Open and About as the menu and the toolbar show them.
    std::vector<std::string> commandStates() const
    {
        return {state(res::ID_UPLOAD), state(res::ID_FILE_OPEN), state(res::ID_APP_ABOUT)};
    }

    testsupport::TempDir m_dir;
    platform::CVirtualClock m_lineClock{0};
    platform::CMemoryFarEnd m_far{m_lineClock, m_dir.file("ttyKora1")};
    Steps m_steps;
    CTarnelDoc m_doc{boxes()};
    CRecordingHost m_host{m_steps};
    CFrameController m_frame{m_host, m_doc};
    CStubForm m_form{m_frame, m_steps, boxes()};
    std::vector<int> m_found{1};
    std::function<void()> m_onBox;
    platform::Answer m_boxAnswer = platform::Answer::Ok;
    std::unique_ptr<CTarnelView> m_view;  // last: goes before the form and the line
};

// ---- Command state -------------------------------------------------------

struct StateCase {
    const char* name;
    bool withFile;
    std::vector<int> ports;
    std::vector<std::string> expected;  // Upload, Open, About
};

void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandStateAtStart : public FrameController,
                            public ::testing::WithParamInterface<StateCase> {};

TEST_P(CommandStateAtStart, MenuAndToolbarFollowTheUpdateHandlers)
{
    const StateCase& c = GetParam();
    m_found = c.ports;
    start(c.withFile ? std::optional<std::string>(firmware()) : std::nullopt);
    EXPECT_EQ(commandStates(), c.expected);
    // A command without a rule of its own is always on.
    EXPECT_EQ(m_host.m_tools.at(res::ID_CONTEXT_HELP), true);
    EXPECT_EQ(m_frame.isCommandEnabled(res::ID_UPLOAD), c.expected[0] == "on");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandStateAtStart,
                         ::testing::Values(StateCase{"NoFile", false, {1}, {"off", "on", "on"}},
                                           StateCase{"FileAndPort", true, {1}, {"on", "on", "on"}},
                                           StateCase{
                                               "FileWithoutAPort", true, {}, {"off", "on", "on"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameController, WhileARunIsOnOpenUploadAndAboutAreOffEverywhereAndDoNothing)
{
    start(file("pageless.mot", kNoPages));
    ASSERT_EQ(commandStates(), (std::vector<std::string>{"on", "on", "on"}));
    std::vector<std::string> during;
    Steps routed;
    m_onBox = [&] {
        during = commandStates();
        const std::size_t before = m_steps.size();
        // Shortcuts, menu and toolbar alike ask the update handler first.
        for (int id : {res::ID_FILE_OPEN, res::ID_APP_ABOUT, res::ID_UPLOAD, res::ID_HELP}) {
            m_frame.routeCommand(id);
        }
        routed.assign(m_steps.begin() + static_cast<long>(before), m_steps.end());
    };
    m_frame.routeCommand(res::ID_UPLOAD);
    EXPECT_EQ(during, (std::vector<std::string>{"off", "off", "off"}));
    // No dialog, no About box, no second run: only help reaches its window.
    EXPECT_EQ(routed, Steps({"help " + std::to_string(kFocusedControl)}));
    EXPECT_EQ(commandStates(), (std::vector<std::string>{"on", "on", "on"}));
    EXPECT_FALSE(m_frame.closePending());
}

TEST_F(FrameController, IdleTimeCatchesUpOutsideAPumpAndBeforeAClose)
{
    start(firmware());
    // The port choice changes no frame state by itself: idle time shows it.
    m_doc.setBusy(true);
    m_host.m_dispatching = true;
    m_frame.onIdle();
    EXPECT_EQ(state(res::ID_UPLOAD), "on");
    m_host.m_dispatching = false;
    m_frame.onIdle();
    EXPECT_EQ(commandStates(), (std::vector<std::string>{"off", "off", "off"}));

    m_doc.setBusy(false);
    EXPECT_TRUE(m_frame.OnClose());
    m_frame.onIdle();
    EXPECT_EQ(state(res::ID_UPLOAD), "off");
}

TEST_F(FrameController, IdleCommandsGoToTheirWindows)
{
    start();
    const std::pair<int, const char*> cases[] = {
        {res::ID_APP_ABOUT, "about"},    {res::ID_APP_EXIT, "close box"},
        {res::ID_HELP_FINDER, "help 0"}, {res::ID_DEFAULT_HELP, "help 0"},
        {res::ID_HELP, "help 1004"},     {res::ID_CONTEXT_HELP, "context help"},
    };
    for (const auto& [id, step] : cases) {
        m_steps.clear();
        m_frame.routeCommand(id);
        EXPECT_EQ(m_steps, Steps({step})) << id;
    }
    // Upload without a file: off, so nothing runs.
    m_steps.clear();
    m_frame.routeCommand(res::ID_UPLOAD);
    EXPECT_TRUE(m_steps.empty());
}

// ---- The deferred close --------------------------------------------------

TEST_F(FrameController, CloseWhenIdleGoesAtOnce)
{
    start(firmware());
    ASSERT_NE(m_doc.m_image, nullptr);
    EXPECT_TRUE(m_frame.OnClose());
    EXPECT_EQ(m_steps, Steps({"destroy"}));
    EXPECT_TRUE(m_frame.m_closing);
    EXPECT_FALSE(m_frame.closePending());
    EXPECT_EQ(m_doc.m_image, nullptr);  // the document was closed first
    EXPECT_EQ(m_view->m_cancelled, 1);
    // A run's end that comes later destroys nothing more.
    m_frame.onRunFinished();
    EXPECT_EQ(m_steps, Steps({"destroy"}));
}

TEST_F(FrameController, CloseDuringARunIsHeldUntilTheRunHasLeftTheStack)
{
    start(file("pageless.mot", kNoPages));
    bool held = false;
    m_onBox = [&] {
        held = !m_frame.OnClose();
        EXPECT_TRUE(m_frame.closePending());
        EXPECT_TRUE(m_view->isRunning());
        EXPECT_EQ(m_view->m_cancelled, 1);  // at once for the run
        // A pump inside the run dispatches no more.
        m_frame.pumpMessages();
    };
    m_frame.routeCommand(res::ID_UPLOAD);
    EXPECT_TRUE(held);
    EXPECT_EQ(m_steps,
              Steps({"reset", "box No firmware pages to upload.", "dispatch stopped", "destroy"}));
    EXPECT_FALSE(m_frame.closePending());
    EXPECT_FALSE(m_view->isRunning());
}

TEST_F(FrameController, CancelInTheRunsBoxPostsACloseThatGoesAtOnceAfterTheRun)
{
    start(file("pageless.mot", kNoPages));
    m_boxAnswer = platform::Answer::Cancel;
    m_frame.pumpMessages();
    m_frame.routeCommand(res::ID_UPLOAD);
    EXPECT_EQ(m_steps,
              Steps({"dispatch", "reset", "box No firmware pages to upload.", "post close"}));
    // The posted close arrives once the run has returned.
    m_steps.clear();
    EXPECT_TRUE(m_frame.OnClose());
    EXPECT_EQ(m_steps, Steps({"destroy"}));
}

// ---- Opening ---------------------------------------------------------------

enum class Given { Nothing, Written, Missing, AsIs };

struct OpenCase {
    const char* name;
    bool fromCommandLine;
    Given given;
    // A file of the test's folder (written with one page, or missing), or
    // a path as the toolkit gives it.
    const char* file;
    const char* documentPath;  // "*": the path given; "=": the file opened before
    Steps expected;            // after the start, or after File Open; "*": the path given
};

void PrintTo(const OpenCase& c, std::ostream* out)
{
    *out << c.name;
}

class Opening : public FrameController, public ::testing::WithParamInterface<OpenCase> {
protected:
    std::string pathOf(const OpenCase& c)
    {
        switch (c.given) {
            case Given::Nothing:
                return {};
            case Given::Written:
                return firmware(c.file);
            case Given::Missing:
                return m_dir.file(c.file);
            case Given::AsIs:
                return c.file;
        }
        return {};
    }
    static std::string filledIn(std::string text, const std::string& path)
    {
        const auto at = text.find('*');
        return at == std::string::npos ? text : text.replace(at, 1, path);
    }
};

TEST_P(Opening, OpensIntoTheDocumentWithItsTitleAndRecentEntry)
{
    const OpenCase& c = GetParam();
    const std::string path = pathOf(c);
    if (c.fromCommandLine) {
        makeView();
        m_frame.processCommandLine(path.empty() ? std::nullopt : std::optional<std::string>(path));
    } else {
        start(firmware("before.mot"));
        m_host.m_recent.clear();
        if (!path.empty()) {
            m_host.m_answers.push_back(path);
        }
        m_frame.routeCommand(res::ID_FILE_OPEN);
    }
    Steps expected;
    for (const std::string& step : c.expected) {
        expected.push_back(filledIn(step, path));
    }
    EXPECT_EQ(m_steps, expected);
    const std::string document = c.documentPath;
    EXPECT_EQ(m_doc.GetPathName(),
              document == "=" ? m_dir.file("before.mot") : filledIn(document, path));
    // Every file opened is offered again; a cancelled dialog adds none.
    EXPECT_EQ(m_host.m_recent,
              path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path});
    // Any document with a path can be sent, also one that could not be read.
    EXPECT_EQ(state(res::ID_UPLOAD), m_doc.GetPathName().empty() ? "off" : "on");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Opening,
    ::testing::Values(
        OpenCase{"CommandLineFile",
                 true,
                 Given::Written,
                 "fw.mot",
                 "*",
                 {"recent *", "title fw.mot - Tarnel", "file fw.mot"}},
        OpenCase{"NoCommandLineFile",
                 true,
                 Given::Nothing,
                 "",
                 "",
                 {"title Unbenannt - Tarnel", "file "}},
        // A file that has gone (a recent entry, a name typed into the
        // dialog) is said, and still becomes the document, without an image.
        OpenCase{
            "MissingFileOnTheCommandLine",
            true,
            Given::Missing,
            "gone.mot",
            "*",
            {"box Could not open file.", "recent *", "title gone.mot - Tarnel", "file gone.mot"}},
        // The display is reset before the dialog, and after the opening by
        // the initial update.
        OpenCase{"FromTheDialog",
                 false,
                 Given::Written,
                 "b.mot",
                 "*",
                 {"reset", "dialog", "recent *", "title b.mot - Tarnel", "file b.mot", "reset"}},
        // Nothing changes: document, title, recent list and the form's name.
        OpenCase{"DialogCancelled", false, Given::Nothing, "", "=", {"reset", "dialog"}},
        OpenCase{"MissingFileFromTheDialog",
                 false,
                 Given::Missing,
                 "gone.mot",
                 "*",
                 {"reset", "dialog", "box Could not open file.", "recent *",
                  "title gone.mot - Tarnel", "file gone.mot", "reset"}},
        OpenCase{"UnreadableFromTheDialog",
                 false,
                 Given::Written,
                 "fw.txt",
                 "*",
                 {"reset", "dialog", "box Invalid file name", "recent *", "title fw.txt - Tarnel",
                  "file fw.txt", "reset"}},
        // The document keeps "/" inside; the recent list keeps the path as
        // the toolkit gave it.
        OpenCase{"BackslashesFromTheDialog",
                 false,
                 Given::AsIs,
                 "C:\\fw\\a.moc",
                 "C:/fw/a.moc",
                 {"reset", "dialog", "box Could not open file.", "recent *", "title a.moc - Tarnel",
                  "file a.moc", "reset"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
