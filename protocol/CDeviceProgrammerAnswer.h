#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transport/CKoraComm.h"

namespace protocol {

// What the link had seen of the boot loader's answer when the window after
// the last wake-up byte (FB) closed without a 0xB0, in words for the detail
// of "Could not connect to device.": "nothing at all came", "0x55 instead
// of 0xB0", a 0xB0 that came too late for the window, other bytes before
// it, bytes not yet read.
struct AnswerWindow {
    std::uint32_t startMs = 0;   // clock time when FB was sent
    std::uint32_t lengthMs = 0;  // the pause after it
};

// `readings` as the link kept them (`readingCount` read in all), `queued`
// bytes waiting unread at the check, `listening` whether the reader ran.
std::string describeMissingAnswer(const std::vector<transport::CKoraComm::Reading>& readings,
                                  std::size_t readingCount, int queued, bool listening,
                                  const AnswerWindow& window);

}  // namespace protocol
