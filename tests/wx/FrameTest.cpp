// The main frame: fixed, not resizable, showing the whole form; the About
// box and the help commands.
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "app/wx/CHelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/wx/CommandIds.h"
#include "res/Resources.h"
#include "tests/wx/GuiFixture.h"

namespace guitest {
namespace {

using app::gui::CHelpWindow;

class FrameTest : public DesktopTest {};

TEST_F(FrameTest, FrameHasAFixedPlaceAndSizeAndShowsTheWholeForm)
{
    instrument(1);
    startTool();
    EXPECT_EQ(frame()->GetPosition(), wxPoint(100, 100));
    const long style = frame()->GetWindowStyleFlag();
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    EXPECT_FALSE(style & wxMINIMIZE_BOX);
    EXPECT_EQ(frame()->GetMinSize(), frame()->GetSize());
    EXPECT_EQ(frame()->GetMaxSize(), frame()->GetSize());
    frame()->SetSize(frame()->GetSize() + wxSize(40, 40));
    settle();
    EXPECT_EQ(frame()->GetMaxSize(), frame()->GetSize()) << "the frame grew";

    // Every control lies inside the frame's client area, and none overlaps
    // another but the two animations, which share their place.
    const wxRect client(wxPoint(0, 0), form()->GetClientSize());
    EXPECT_TRUE(wxRect(wxPoint(0, 0), frame()->GetClientSize()).Contains(form()->GetRect()));
    std::vector<std::pair<int, wxRect>> rects;
    for (wxWindow* child : form()->GetChildren()) {
        const wxRect r = child->GetRect();
        EXPECT_TRUE(client.Contains(r)) << "control " << child->GetId() << " is clipped";
        rects.emplace_back(child->GetId(), r);
    }
    ASSERT_EQ(rects.size(), res::uploadForm().controls.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const bool animations = rects[i].first == res::IDC_CONNECT_ANIMATION &&
                                    rects[j].first == res::IDC_DISCONNECT_ANIMATION;
            if (animations) {
                EXPECT_EQ(rects[i].second, rects[j].second);
            } else {
                EXPECT_FALSE(rects[i].second.Intersects(rects[j].second))
                    << "controls " << rects[i].first << " and " << rects[j].first << " overlap";
            }
        }
    }
}

TEST_F(FrameTest, ToolbarButtonsCarryTheirCommandsAndTooltips)
{
    startTool();
    wxToolBar* bar = frame()->toolBar();
    ASSERT_TRUE(bar);
    const std::pair<int, const char*> expected[] = {
        {res::ID_FILE_OPEN, "Open"},
        {res::ID_UPLOAD, "Upload"},
        {res::ID_APP_ABOUT, "About"},
        {res::ID_CONTEXT_HELP, "Help"},
    };
    for (const auto& [command, tooltip] : expected) {
        const wxToolBarToolBase* tool = bar->FindById(platform::gui::toToolkitId(command));
        ASSERT_TRUE(tool) << command;
        EXPECT_EQ(tool->GetShortHelp(), tooltip);
        EXPECT_EQ(tool->GetNormalBitmapBundle().GetDefaultSize(), wxSize(16, 16));
    }
}

TEST_F(FrameTest, AboutBoxIsModalAndClosesWithOk)
{
    startTool();
    wxString caption;
    std::vector<wxString> labels;
    after(300, [&] {
        wxDialog* about = nullptr;
        for (wxWindow* top : wxTopLevelWindows) {
            if (auto* dialog = wxDynamicCast(top, wxDialog); dialog && dialog->IsModal()) {
                about = dialog;
            }
        }
        ASSERT_TRUE(about);
        caption = about->GetTitle();
        for (wxWindow* child : about->GetChildren()) {
            if (auto* label = wxDynamicCast(child, wxStaticText)) {
                labels.push_back(label->GetLabelText());
            }
        }
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        about->GetEventHandler()->AddPendingEvent(ok);
    });
    command(res::ID_APP_ABOUT);  // returns when the box is closed
    EXPECT_EQ(caption, wxString::FromUTF8("Info über Tarnel"));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "Tarnel Version 1.2");
}

// The help box is modeless: the command returns with it open, and the next
// Help command shows its topic in the same box.
TEST_F(FrameTest, HelpCommandsShowTheToolsHelp)
{
    startTool();
    command(res::ID_HELP_FINDER);
    EXPECT_TRUE(m_boxes.empty()) << "help in a modal message box";
    CHelpWindow* help = frame()->helpWindow();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->IsShown());
    EXPECT_FALSE(help->IsModal());
    EXPECT_EQ(help->GetTitle(), "Tarnel Help");
    EXPECT_NE(help->text().find("File > Upload"), std::string::npos);
    form()->portControl()->SetFocus();
    settle();
    command(res::ID_HELP);
    EXPECT_EQ(frame()->helpWindow(), help);
    EXPECT_EQ(help->text(), res::helpText(res::IDC_PORT));
    // OK hides it; the frame takes commands as before.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    help->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(help->IsShown());
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
}  // namespace guitest
