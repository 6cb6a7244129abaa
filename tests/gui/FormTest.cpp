// The form's controls as a user sees them: port names shown whole.
#include <gtk/gtk.h>
#include <wx/combobox.h>

#include "platform/gui/DialogUnits.h"
#include "res/Resources.h"
#include "tests/gui/GuiFixture.h"

namespace guitest {
namespace {

class FormTest : public DesktopTest {
protected:
    // The port box's own entry, where the chosen name is drawn.
    GtkEntry* portEntry()
    {
        auto* combo = static_cast<wxComboBox*>(view()->portControl());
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
    auto* combo = static_cast<wxComboBox*>(view()->portControl());
    GtkEntry* entry = portEntry();
    ASSERT_TRUE(entry);

    // The box keeps the template's width; only its parts share it out anew.
    const auto units = platform::gui::CDialogUnits::ofFont(*view(), view()->GetFont());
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

}  // namespace
}  // namespace guitest
