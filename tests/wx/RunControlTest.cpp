// What the window does while a run is on the stack: commands held back from
// menus, keys and toolbar alike, a close that waits for the run.
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "app/CTarnelDoc.h"
#include "app/wx/CGifAnimationCtrl.h"
#include "app/wx/CHelpWindow.h"
#include "platform/wx/CStaticText.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/wx/GuiFixture.h"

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

// F1 and Shift+F1 during the pages: the help opens without a loop of its
// own, and the pages go on being sent while it is open, to the end.
TEST_F(RunControlTest, HelpDuringARunLeavesTheTransferGoing)
{
    auto& sim = instrument(1);
    startTool(writeFirmware("fw.mot", 4));
    std::size_t pagesAtHelp = 0;
    bool helpReturned = false, contextReturned = false, clicked = false;
    bool contextModeOn = false, clickedDuringRun = false;
    std::string helpDuringRun;
    // In the pages: F1 with the keyboard on the file name.
    after(3000, [&] {
        ASSERT_TRUE(view()->isRunning());
        pagesAtHelp = sim.report().pages.size();
        form()->fileNameControl()->SetFocus();
        command(res::ID_HELP);
        helpReturned = true;
        // Then Shift+F1, and a click on the port box a moment later.
        after(300, [&] {
            command(res::ID_CONTEXT_HELP);
            contextReturned = !clicked;
            contextModeOn = frame()->contextHelpActive();
            after(300, [&] {
                clicked = true;
                clickedDuringRun = view()->isRunning();
                clickAt(form(), form()->portControl()->GetRect().GetPosition() + wxPoint(4, 4));
            });
        });
    });
    command(res::ID_UPLOAD);
    EXPECT_TRUE(helpReturned);
    EXPECT_TRUE(contextReturned) << "context help held the run until the click";
    EXPECT_TRUE(contextModeOn);
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_TRUE(m_boxes.empty()) << "help in a modal message box";
    EXPECT_TRUE(view()->m_done);
    EXPECT_TRUE(sim.report().completed);
    EXPECT_GT(sim.report().pages.size(), pagesAtHelp) << "no page went out after F1";
    ASSERT_TRUE(frame()->helpWindow());
    EXPECT_TRUE(frame()->helpWindow()->IsShown());
    ASSERT_TRUE(runUntil([&] { return !frame()->contextHelpActive(); }, std::chrono::seconds(5)));
    EXPECT_EQ(frame()->helpWindow()->text(), res::helpText(res::IDC_PORT));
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
