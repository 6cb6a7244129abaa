#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// What another thread or process does comes in real time: looks at
// `condition` every `every` until it holds or `limit` has passed. True when
// it holds (it is looked at once more at the limit). The limit is for a
// fault, never the expected wait: keep it generous for a loaded machine.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(5),
               std::chrono::microseconds every = std::chrono::microseconds(100));

}  // namespace testsupport
