// Start-up: the empty document, a file named on the command line, the port
// scan, and the single-instance check, against simulated instruments.

#include <sys/stat.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "app/CTarnelDoc.h"
#include "app/wx/CGifAnimationCtrl.h"
#include "platform/MessageBox.h"
#include "platform/wx/CInstanceLock.h"
#include "platform/wx/CStaticText.h"
#include "platform/wx/RecentFileList.h"
#include "res/ResourceIds.h"
#include "tests/wx/GuiFixture.h"

namespace guitest {
namespace {

using platform::gui::CInstanceLock;

class StartTest : public DesktopTest {};

TEST_F(StartTest, WithoutArgumentsOpenIsOnAndUploadWaitsForAFileAndAPort)
{
    instrument(1);
    startTool();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(frame()->GetTitle(), "Unbenannt - Tarnel");
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_FILE_OPEN));
    EXPECT_FALSE(frame()->menuItemEnabled(res::ID_UPLOAD));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_FILE_OPEN));
    EXPECT_FALSE(frame()->toolEnabled(res::ID_UPLOAD));
    EXPECT_EQ(view()->m_portText, "COM1");
    EXPECT_EQ(app().document()->m_port, "COM1");
    // Nothing of a run shows yet.
    EXPECT_FALSE(form()->doneTextControl()->IsShown());
    EXPECT_FALSE(form()->m_connectAnimation->IsShown());
    EXPECT_FALSE(form()->m_disconnectAnimation->IsShown());

    // File Open resets the display, asks for a file and opens it.
    const std::string path = writeFirmware("first.mot", 1);
    m_filesToOpen.push_back(path);
    command(res::ID_FILE_OPEN);
    settle();
    EXPECT_EQ(m_fileDialogs, 1);
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "first.mot");
    EXPECT_EQ(frame()->GetTitle(), "first.mot - Tarnel");
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_UPLOAD));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_UPLOAD));
    ASSERT_FALSE(app().recentFiles()->files().empty());
    EXPECT_EQ(app().recentFiles()->files().front(), path);
    // Kept in the toolkit's configuration store under the settings key (the
    // store writes a space in a group name as "\ ").
    const std::string stored = testsupport::readFile(app().recentFiles()->configPath());
    EXPECT_NE(stored.find(R"([Local\ AppWizard-Generated\ Applications/Tarnel/Recent\ File\ List])"
                          "\nFile1=" +
                          path),
              std::string::npos)
        << stored;

    // A cancelled dialog leaves the document as it was.
    command(res::ID_FILE_OPEN);
    EXPECT_EQ(m_fileDialogs, 2);
    EXPECT_EQ(app().document()->GetPathName(), path);
}

TEST_F(StartTest, FirmwarePathOnTheCommandLineIsOpenedAndShownByItsName)
{
    instrument(1);
    const std::string path = writeFirmware("a-rather-long-firmware-name.mot", 1);
    startTool(path);
    EXPECT_TRUE(m_boxes.empty());
    // The part after the last "/", whole although longer than 20 characters.
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "a-rather-long-firmware-name.mot");
    EXPECT_EQ(app().document()->GetPathName(), path);
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_UPLOAD));
    EXPECT_TRUE(frame()->toolEnabled(res::ID_UPLOAD));
}

TEST_F(StartTest, UnreadableFileOnTheCommandLineIsReportedWithoutOwnerAndStaysOpen)
{
    instrument(1);
    startTool(m_dir.file("notes.txt"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Tarnel Error");
    EXPECT_EQ(m_boxes[0].text, "Invalid file name");
    EXPECT_FALSE(m_boxes[0].hadOwner);
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "notes.txt");
    EXPECT_TRUE(frame()->menuItemEnabled(res::ID_UPLOAD));
}

// A FIFO named on the command line is refused at once (no writer need
// come): the window comes up with the error told.
TEST_F(StartTest, FifoOnTheCommandLineIsRefusedAndTheWindowComesUp)
{
    const std::string fifo = m_dir.file("pipe.mot");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    startTool(fifo);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Tarnel Error");
    EXPECT_EQ(m_boxes[0].text, "Could not open file.");
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "pipe.mot");
    EXPECT_EQ(app().document()->m_image, nullptr);
}

TEST_F(StartTest, PortListSortsByTextAndSelectsTheEntryAtTheFirstIndex)
{
    instrument(2);
    instrument(10);
    startTool();
    auto* combo = static_cast<wxComboBox*>(form()->portControl());
    ASSERT_EQ(combo->GetCount(), 2u);
    EXPECT_EQ(combo->GetString(0), "COM10");
    EXPECT_EQ(combo->GetString(1), "COM2");
    EXPECT_EQ(form()->m_portCombo.getItemData(0), 10);
    EXPECT_EQ(form()->m_portCombo.getItemData(1), 2);
    EXPECT_EQ(view()->m_portText, "COM10");
    EXPECT_EQ(app().document()->m_port, "COM10");

    // Choosing the other entry stores it at once.
    combo->SetSelection(1);
    wxCommandEvent change(wxEVT_COMBOBOX, res::IDC_PORT);
    change.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(change);
    EXPECT_EQ(view()->m_portText, "COM2");
    EXPECT_EQ(app().document()->m_port, "COM2");
}

TEST_F(StartTest, WithoutAnOpenablePortUploadStaysDisabled)
{
    startTool(writeFirmware("fw.mot", 1));
    EXPECT_EQ(form()->m_portCombo.getCount(), 0);
    EXPECT_EQ(view()->m_portText, "COM");
    EXPECT_EQ(app().document()->m_port, "");
    EXPECT_FALSE(frame()->menuItemEnabled(res::ID_UPLOAD));
}

TEST_F(StartTest, TypingCannotMakeTheFileNameLongerThanTwentyCharacters)
{
    startTool();
    wxTextCtrl* edit = form()->fileNameControl();
    edit->SetValue("12345678901234567890");  // as typed: a change event each
    EXPECT_EQ(edit->GetValue().length(), 20u);
    edit->SetValue("123456789012345678901");
    EXPECT_EQ(edit->GetValue(), "12345678901234567890");
    edit->SetValue("short");
    EXPECT_EQ(edit->GetValue(), "short");
}

// Another process holding the lock stands for a running first instance.
TEST_F(StartTest, SecondInstanceIsToldAndRunsOnAfterOk)
{
    instrument(1);
    CInstanceLock::Result held;
    auto first = CInstanceLock::create("tarnel.exe", held);
    ASSERT_EQ(held, CInstanceLock::Result::Acquired);
    startTool();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Tarnel error");
    EXPECT_EQ(m_boxes[0].text, "Program is already running.");
    EXPECT_EQ(m_boxes[0].style, platform::kErrorOkCancelBox);
    EXPECT_FALSE(m_boxes[0].hadOwner);  // before the main window is shown
    settle();
    ASSERT_TRUE(frame());
    EXPECT_TRUE(frame()->IsShown());
}

TEST_F(StartTest, SecondInstanceClosesOnCancel)
{
    instrument(1);
    CInstanceLock::Result held;
    auto first = CInstanceLock::create("tarnel.exe", held);
    m_answers.push_back(platform::Answer::Cancel);
    startTool();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(runUntil([this] { return frame() == nullptr; }, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace guitest
