#pragma once

#include <wx/accel.h>

#include "platform/WindowResources.h"

namespace platform::gui {

// An accelerator of the tables as the toolkit takes it: its key, modifiers
// and the command's toolkit id (platform/wx/CommandIds.h).
wxAcceleratorEntry toolkitAccelerator(const Accelerator& accelerator);

}  // namespace platform::gui
