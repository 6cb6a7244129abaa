#include "platform/wx/CommandIds.h"

#include <algorithm>
#include <vector>

namespace platform::gui {
namespace {

constexpr int kLargestToolkitId = 0x7FFF;

// Index i holds the command id mapped to kFirstMappedId + i.
std::vector<int>& mapped()
{
    static std::vector<int> ids;
    return ids;
}

}  // namespace

int toToolkitId(int commandId)
{
    if (commandId <= kLargestToolkitId) {
        return commandId;
    }
    auto& ids = mapped();
    auto it = std::find(ids.begin(), ids.end(), commandId);
    if (it == ids.end()) {
        ids.push_back(commandId);
        it = ids.end() - 1;
    }
    return kFirstMappedId + static_cast<int>(it - ids.begin());
}

int fromToolkitId(int toolkitId)
{
    const auto& ids = mapped();
    const int index = toolkitId - kFirstMappedId;
    if (index >= 0 && index < static_cast<int>(ids.size())) {
        return ids[static_cast<std::size_t>(index)];
    }
    return toolkitId;
}

}  // namespace platform::gui
