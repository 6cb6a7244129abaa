#include "platform/wx/CompactStyle.h"

#include <string>

#include <gtk/gtk.h>

namespace platform::gui {

void applyCompactStyle(int progressHeight)
{
    static bool applied = false;
    if (applied) {
        return;
    }
    applied = true;
    const std::string css =
        "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        "combobox entry, combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        // A 48-unit port box holds "COM10" whole only if the entry's side
        // padding and the arrow button give up most of theirs.
        "combobox entry { padding-left: 3px; padding-right: 3px; }\n"
        "combobox button { padding-left: 1px; padding-right: 1px; }\n"
        "progressbar trough, progressbar progress { min-height: " +
        std::to_string(progressHeight) +
        "px; }\n"
        "toolbar { padding: 1px; }\n"
        "toolbar button { padding: 2px; min-height: 0; min-width: 0; }\n";
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace platform::gui
