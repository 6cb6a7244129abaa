#pragma once

#include "platform/ProjectVersion.h"

namespace cli {

// What `tarnel-cli --version` prints, and the log records: the project's
// version and the version record of the desktop tool.
inline constexpr const char* kToolVersion =
    "tarnel-cli " TARNEL_PROJECT_VERSION " (Kora Tarnel 1.0.0.1)";

}  // namespace cli
