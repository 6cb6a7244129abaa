#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace res {
namespace {

// Sorted by id; texts in UTF-8. The messages (102 to 114) are the
// protocol's own.
constexpr std::array<std::pair<int, std::string_view>, 12> kStrings{{
    {IDS_PROMPT_UPLOAD, "Start upload presently opened file.\nUpload"},
    {IDS_APP_TITLE, "Tarnel"},
    {IDS_IDLE_MESSAGE, "For Help, press F1"},
    {IDS_HELP_MODE_MESSAGE, "Select an object on which to get Help"},
    {IDS_PROMPT_FILE_OPEN, "Opens an existing document.\nOpen"},
    {IDS_PROMPT_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {IDS_PROMPT_APP_EXIT,
     "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden"},
    {IDS_PROMPT_HELP_INDEX, "Opens Help\nHelp Topics"},
    {IDS_PROMPT_HELP_FINDER, "List Help topics\nHelp Topics"},
    {IDS_PROMPT_HELP_USING, "Display instructions about how to use help\nHelp"},
    {IDS_PROMPT_CONTEXT_HELP, "Display help for clicked on buttons, menus and windows\nHelp"},
    {IDS_PROMPT_HELP, "Display help for current task or command\nHelp"},
}};

}  // namespace

std::string_view loadString(int id)
{
    if (const std::string_view message = protocol::messages::messageText(id); !message.empty()) {
        return message;
    }
    auto it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                               [](const auto& entry, int key) { return entry.first < key; });
    if (it == kStrings.end() || it->first != id) {
        return {};
    }
    return it->second;
}

std::string_view tooltipOf(int id)
{
    std::string_view text = loadString(id);
    auto newline = text.find('\n');
    return newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
}

}  // namespace res
