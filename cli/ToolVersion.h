#pragma once

namespace cli {

// What `tarnel-cli --version` prints, and the log records.
inline constexpr const char* kToolVersion = "tarnel-cli 1.2 (Kora Tarnel 1.0.0.1)";

}  // namespace cli
