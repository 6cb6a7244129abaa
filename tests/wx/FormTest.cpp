// The form's controls as a user sees them: port names shown whole, tooltips
// that tell what lies behind the port and file names.
#include <filesystem>
#include <optional>

#include <gmock/gmock.h>
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "platform/wx/DialogUnits.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "tests/support/Environment.h"
#include "tests/wx/GuiFixture.h"
#include "transport/PortNames.h"

namespace guitest {
namespace {

class FormTest : public DesktopTest {
protected:
    // The port box's own entry, where the chosen name is drawn.
    GtkEntry* portEntry()
    {
        auto* combo = static_cast<wxComboBox*>(form()->portControl());
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(combo->GetHandle()));
        return GTK_IS_ENTRY(child) ? GTK_ENTRY(child) : nullptr;
    }
};

TEST_F(FormTest, PortBoxShowsEveryPortNameWhole)
{
    // COM1 and COM10 found: the list holds the shortest and the longest name.
    instrument(1);
    instrument(10);
    startTool();
    auto* combo = static_cast<wxComboBox*>(form()->portControl());
    GtkEntry* entry = portEntry();
    ASSERT_TRUE(entry);

    // The box keeps the template's width; only its parts share it out anew.
    const auto units = platform::gui::CDialogUnits::ofFont(*form(), form()->GetFont());
    const auto* box = res::findControl(res::uploadForm(), res::IDC_PORT);
    GtkAllocation whole{};
    gtk_widget_get_allocation(GTK_WIDGET(combo->GetHandle()), &whole);
    EXPECT_EQ(whole.width, units.toPixelsX(box->width));

    GdkRectangle textArea{};
    gtk_entry_get_text_area(entry, &textArea);
    for (const char* name : {"COM1", "COM2", "COM7", "COM8", "COM9", "COM10"}) {
        combo->ChangeValue(name);
        combo->SetInsertionPointEnd();
        settle(std::chrono::milliseconds(30));
        PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(entry), name);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        // Room for the name and the cursor after it.
        EXPECT_GE(textArea.width, width + 1) << name << " is clipped";
        int scrolled = -1;
        g_object_get(entry, "scroll-offset", &scrolled, nullptr);
        EXPECT_EQ(scrolled, 0) << name << " scrolled out of its box";
    }
}

std::string tooltipOf(wxWindow* window)
{
    return window->GetToolTipText().utf8_string();
}

TEST_F(FormTest, PortTooltipNamesTheDeviceBehindTheChosenName)
{
    auto& second = instrument(2);
    auto& tenth = instrument(10);
    startTool();
    auto* combo = static_cast<wxComboBox*>(form()->portControl());
    ASSERT_EQ(view()->m_portText, "COM10");
    EXPECT_EQ(tooltipOf(combo), "COM10: " + tenth.slavePath());

    // The tooltip follows the choice.
    combo->SetSelection(1);
    wxCommandEvent change(wxEVT_COMBOBOX, res::IDC_PORT);
    change.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(change);
    ASSERT_EQ(view()->m_portText, "COM2");
    EXPECT_EQ(tooltipOf(combo), "COM2: " + second.slavePath());

    // A device that went away since the scan is marked.
    unopenablePort(10);
    combo->SetSelection(0);
    combo->GetEventHandler()->ProcessEvent(change);
    ASSERT_EQ(view()->m_portText, "COM10");
    EXPECT_EQ(tooltipOf(combo), "COM10: " + m_dir.path() + "/no-such-port-10 (no such device)");

    // A name that maps to no device says why: here the device folder holds
    // no serial device and COM10 names none of its own.
    const testsupport::CScopedEnvironment noComVariable("TARNEL_COM10", std::nullopt);
    const std::string devices = m_dir.file("dev");
    std::filesystem::create_directory(devices);
    const testsupport::CScopedEnvironment deviceFolder("TARNEL_DEV_DIR", devices);
    combo->GetEventHandler()->ProcessEvent(change);
    const std::string tooltip = tooltipOf(combo);
    EXPECT_THAT(tooltip, ::testing::StartsWith("COM10: no serial device"));
    EXPECT_THAT(tooltip, ::testing::HasSubstr("TARNEL_COM10"));
}

TEST_F(FormTest, PortTooltipWithoutAPortSaysNoneCouldBeOpened)
{
    startTool();  // every COMn names a device that is not there
    ASSERT_EQ(form()->m_portCombo.getCount(), 0);
    const std::string tooltip = tooltipOf(form()->portControl());
    EXPECT_THAT(tooltip, ::testing::StartsWith("No port among COM1 to COM10 could be opened."));
    // Each name with the device it stands for.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_THAT(tooltip, ::testing::HasSubstr("\nCOM" + std::to_string(n) + ": " +
                                                  m_dir.path() + "/no-such-port-" +
                                                  std::to_string(n) + " (no such device)"));
    }
}

// The field shows the file's name, the tooltip its whole path; a path given
// relative to the working directory is shown from the root.
TEST_F(FormTest, FileNameTooltipGivesTheFullPath)
{
    startTool();
    EXPECT_EQ(tooltipOf(form()->fileNameControl()), "");
    const std::string path = writeFirmware("fw.mot", 1);
    m_filesToOpen.push_back(path);
    command(res::ID_FILE_OPEN);
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "fw.mot");
    EXPECT_EQ(tooltipOf(form()->fileNameControl()), path);
}

TEST_F(FormTest, FileNameTooltipOfARelativePathIsAbsolute)
{
    const std::string path = writeFirmware("relative.mot", 1);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    startTool(std::string("relative.mot"));
    std::filesystem::current_path(before);
    EXPECT_EQ(form()->fileNameControl()->GetValue(), "relative.mot");
    EXPECT_EQ(tooltipOf(form()->fileNameControl()), path);
}

}  // namespace
}  // namespace guitest
