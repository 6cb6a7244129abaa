#include "platform/wx/Accelerators.h"

#include "platform/wx/CommandIds.h"

namespace platform::gui {
namespace {

// Letters are their upper-case characters in both.
int toolkitKey(Key key)
{
    return key == Key::F1 ? WXK_F1 : static_cast<int>(key);
}

}  // namespace

wxAcceleratorEntry toolkitAccelerator(const Accelerator& accelerator)
{
    int flags = wxACCEL_NORMAL;
    if (has(accelerator.modifiers, Modifier::Ctrl)) {
        flags |= wxACCEL_CTRL;
    }
    if (has(accelerator.modifiers, Modifier::Shift)) {
        flags |= wxACCEL_SHIFT;
    }
    return {flags, toolkitKey(accelerator.key), toToolkitId(accelerator.command)};
}

}  // namespace platform::gui
