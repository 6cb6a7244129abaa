#pragma once

// The project's version (CMake's project version, given to every layer by
// the platform library): what --version and the packages name. The version
// record of the window resources is the tables' own and stays apart.
#ifndef TARNEL_PROJECT_VERSION
#error "TARNEL_PROJECT_VERSION comes from the platform library's build"
#endif

namespace platform {

inline constexpr const char* kProjectVersion = TARNEL_PROJECT_VERSION;

}  // namespace platform
