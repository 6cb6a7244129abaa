// What the window does while a run is on the stack: commands held back from
// menus, keys and toolbar alike, a close that waits for the run.
#include <wx/dialog.h>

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
    ASSERT_TRUE(frame()->toolEnabled(res::ID_UPLOAD));

    // A click on a blank part of the form tells when the clicks before it
    // have been dispatched: the X server delivers them in order.
    bool blankClicked = false;
    form()->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        blankClicked = true;
        event.Skip();
    });
    const wxPoint blank(form()->formSize().x - 8, form()->portControl()->GetRect().y + 4);

    bool checked = false;
    bool clickedDuringRun = false;
    std::function<void()> afterClicks = [&] {
        if (!blankClicked && view()->isRunning()) {
            after(10, afterClicks);
            return;
        }
        clickedDuringRun = blankClicked && view()->isRunning();
        // The toolbar's Upload did not reach the view: the display and the
        // progress of the run stand as they were.
        EXPECT_TRUE(form()->m_connectAnimation->IsShown());
        EXPECT_TRUE(form()->m_connectAnimation->animation().isRunning());
        EXPECT_EQ(form()->m_progress.getPos(), 42);
        EXPECT_TRUE(app().document()->m_busy);
    };
    after(300, [&] {
        checked = true;
        ASSERT_TRUE(view()->isRunning());
        // Menus and toolbar both follow the busy flag at once. The About box
        // too: its modal loop would hold the run's pauses.
        for (const int id : {res::ID_FILE_OPEN, res::ID_UPLOAD, res::ID_APP_ABOUT}) {
            EXPECT_FALSE(frame()->menuItemEnabled(id)) << id;
            EXPECT_FALSE(frame()->toolEnabled(id)) << id;
        }
        // Commands from any source ask the update handler: nothing happens.
        // (An About box that came all the same is closed, and noted.)
        bool aboutShown = false;
        after(200, [&] {
            for (wxWindow* top : wxTopLevelWindows) {
                if (auto* dialog = wxDynamicCast(top, wxDialog); dialog && dialog->IsModal()) {
                    aboutShown = true;
                    dialog->EndModal(wxID_OK);
                }
            }
        });
        command(res::ID_FILE_OPEN);
        command(res::ID_UPLOAD);
        command(res::ID_APP_ABOUT);
        command(res::ID_FILE_OPEN, Source::Toolbar);
        command(res::ID_UPLOAD, Source::Toolbar);
        command(res::ID_APP_ABOUT, Source::Toolbar);
        EXPECT_FALSE(aboutShown);
        EXPECT_EQ(m_fileDialogs, 0);
        EXPECT_TRUE(form()->m_connectAnimation->IsShown());
        // A real click on the toolbar's Upload, as a user gives it.
        form()->m_progress.setPos(42);
        clickTool(res::ID_UPLOAD);
        clickAt(form(), blank);
        after(10, afterClicks);
    });
    command(res::ID_UPLOAD);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(clickedDuringRun) << "the clicks came only after the run";
    EXPECT_EQ(m_boxes.size(), 1u) << "a second run started";
    // After the run the menus and the toolbar follow at once.
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_FILE_OPEN));
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_APP_ABOUT));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_FILE_OPEN));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_UPLOAD));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_APP_ABOUT));
    // The same click works on a button that is enabled.
    clickTool(res::ID_FILE_OPEN);
    EXPECT_TRUE(runUntil([this] { return m_fileDialogs == 1; }, std::chrono::seconds(5)));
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
