// What the window does while a run is on the stack: commands held back, the
// toolbar as it was, a close that waits for the run.
#include "app/CTarnelDoc.h"
#include "app/gui/CGifAnimationCtrl.h"
#include "platform/gui/CStaticText.h"
#include "res/ResourceIds.h"
#include "tests/gui/GuiFixture.h"

namespace guitest {
namespace {

class RunControlTest : public DesktopTest {};

TEST_F(RunControlTest, OpenAndUploadAreDisabledWhileARunIsOn)
{
    // A silent instrument keeps the run in its wake-up for over a second.
    sim::SimOptions silent;
    silent.silent = true;
    instrument(1, silent);
    startTool(writeFirmware("fw.mot", 1));

    bool checked = false;
    after(400, [&] {
        checked = true;
        ASSERT_TRUE(view()->isRunning());
        EXPECT_FALSE(frame()->menuItemEnabled(res::ID_FILE_OPEN));
        EXPECT_FALSE(frame()->menuItemEnabled(res::ID_UPLOAD));
        // Menu and shortcuts ask the update handler: nothing happens.
        command(res::ID_FILE_OPEN);
        command(res::ID_UPLOAD);
        EXPECT_EQ(m_fileDialogs, 0);
        EXPECT_TRUE(view()->m_connectAnimation->IsShown());
        // The toolbar is updated at idle time only, which a run has none of.
        EXPECT_TRUE(frame()->toolEnabled(res::ID_FILE_OPEN));
        EXPECT_TRUE(frame()->toolEnabled(res::ID_UPLOAD));
        // Its Open button does nothing under a run; its Upload button
        // reaches the view, which only resets the display.
        command(res::ID_FILE_OPEN, Source::Toolbar);
        EXPECT_EQ(m_fileDialogs, 0);
        command(res::ID_UPLOAD, Source::Toolbar);
        EXPECT_FALSE(view()->m_connectAnimation->IsShown());
        EXPECT_TRUE(app().document()->m_busy);
    });
    command(res::ID_UPLOAD);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_boxes.size(), 1u) << "a second run started";
    // After the run the menus follow at once, the toolbar at the next idle.
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_FILE_OPEN));
    settle();
    EXPECT_TRUE(frame()->toolEnabled(res::ID_FILE_OPEN));
}

TEST_F(RunControlTest, ClosingTheWindowDuringARunWaitsForTheRunAndCancelsIt)
{
    auto& sim = instrument(1);
    startTool(writeFirmware("fw.mot", 3));
    bool closed = false;
    // 2.5 s in: the wake-up has been answered, the long pauses run.
    after(2500, [&] {
        frame()->Close();
        closed = true;
        // The close takes effect for the run at once, the window stays
        // until the run has returned.
        ASSERT_TRUE(frame());
        EXPECT_TRUE(frame()->m_closing);
        EXPECT_TRUE(frame()->closePending());
        EXPECT_EQ(view()->m_cancelled, 1);
    });
    const auto start = std::chrono::steady_clock::now();
    command(res::ID_UPLOAD);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(closed);
    // The run ended soon after the close instead of sending the pages.
    EXPECT_LT(took, std::chrono::milliseconds(4500));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(runUntil([this] { return frame() == nullptr; }, std::chrono::seconds(5)));
    EXPECT_TRUE(sim.report().pages.empty());
    EXPECT_FALSE(sim.report().completed);
    EXPECT_TRUE(runUntil([&] { return sim.finished(); }, std::chrono::seconds(5)))
        << "the port was not closed";
}

}  // namespace
}  // namespace guitest
