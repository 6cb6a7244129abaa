#pragma once

// The toolkit takes window and command ids up to 0x7FFF only, while the
// tool's command ids (32771, 57601, ...) lie above. Ids up to 0x7FFF pass
// unchanged; larger ones get a toolkit id of their own, the same one for the
// whole run of the program.
namespace platform::gui {

inline constexpr int kFirstMappedId = 0x7000;

int toToolkitId(int commandId);
// The command id behind a toolkit id; the id itself when it was not mapped.
int fromToolkitId(int toolkitId);

}  // namespace platform::gui
