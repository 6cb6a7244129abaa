#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace res {
namespace {

// Sorted by id; texts in UTF-8. The messages (102 to 114) are the
// protocol's own.
constexpr std::array<std::pair<int, std::string_view>, 12> kStrings{{
    {32771, "Start upload presently opened file.\nUpload"},
    {57344, "Tarnel"},
    {57345, "For Help, press F1"},
    {57346, "Select an object on which to get Help"},
    {57601, "Opens an existing document.\nOpen"},
    {57664, "Display program information, version number and copyright\nAbout"},
    {57665, "Verläßt die Anwendung; fragt, ob Dokumente gespeichert werden sollen.\nBeenden"},
    {57666, "Opens Help\nHelp Topics"},
    {57667, "List Help topics\nHelp Topics"},
    {57668, "Display instructions about how to use help\nHelp"},
    {57669, "Display help for clicked on buttons, menus and windows\nHelp"},
    {57670, "Display help for current task or command\nHelp"},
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
