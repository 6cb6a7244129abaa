// The upload run's errors: each shown in the OK/Cancel box captioned
// "Tarnel error", OK going on as the run allows, Cancel closing the tool.
#include "app/CTarnelDoc.h"
#include "app/gui/CGifAnimationCtrl.h"
#include "platform/MessageBox.h"
#include "platform/gui/CInstanceLock.h"
#include "platform/gui/CStaticText.h"
#include "protocol/CDeviceProgrammer.h"
#include "res/ResourceIds.h"
#include "tests/gui/GuiFixture.h"

namespace guitest {
namespace {

using platform::gui::CInstanceLock;
constexpr unsigned kErrorBox = platform::MB_OKCANCEL | platform::MB_ICONHAND;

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
        EXPECT_FALSE(view()->doneTextControl()->IsShown());
        EXPECT_FALSE(view()->m_disconnectAnimation->IsShown());
        EXPECT_FALSE(view()->m_connectAnimation->IsShown());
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
    EXPECT_TRUE(sim.report().pages.empty());
    EXPECT_EQ(view()->m_cancelled, 1);
    expectNoCompletion();
}

TEST_F(ErrorPathTest, CancelClosesTheToolAndReleasesEverything)
{
    startWithVanishingPort();
    m_answers.push_back(platform::IDCANCEL);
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
    m_answers.push_back(platform::IDOK);
    startTool(path);
    m_boxes.clear();  // the document's own report of an unreadable file
    bool portOpenAtBox = true;
    platform::setMessageBoxHandler(
        [&](const std::string& text, const std::string& caption, unsigned style) {
            auto* link = view()->m_programmer ? view()->m_programmer->link() : nullptr;
            portOpenAtBox = link && link->isOpen();
            m_boxes.push_back({caption, text, style, true, platform::IDOK});
            return int(platform::IDOK);
        });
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
