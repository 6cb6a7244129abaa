#include "protocol/CDeviceProgrammerAnswer.h"

#include <algorithm>
#include <cstdio>

#include "platform/TextFormat.h"

namespace protocol {

using platform::hexByte;

using transport::CKoraComm;

namespace {

// Bytes listed in a detail; more are counted.
constexpr std::size_t kListed = 8;

std::string bytesText(const std::vector<CKoraComm::Reading>& readings, std::size_t count,
                      std::size_t total)
{
    std::string text;
    const std::size_t listed = std::min(count, kListed);
    for (std::size_t i = 0; i < listed; ++i) {
        text += (i ? " " : "") + hexByte(readings[i].byte);
    }
    if (total > listed) {
        text += " and " + std::to_string(total - listed) + " more";
    }
    return text;
}

std::string countText(std::size_t n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// "70 ms after FB" or, for a byte read before it, "20 ms before FB".
std::string whenText(std::uint32_t atMs, std::uint32_t fbMs)
{
    const auto delta = static_cast<std::int32_t>(atMs - fbMs);
    return delta >= 0 ? std::to_string(delta) + " ms after FB"
                      : std::to_string(-static_cast<std::int64_t>(delta)) + " ms before FB";
}

}  // namespace

std::string describeMissingAnswer(const std::vector<CKoraComm::Reading>& readings,
                                  std::size_t readingCount, int queued, bool listening,
                                  const AnswerWindow& window)
{
    const std::string windowText = std::to_string(window.lengthMs) + " ms window";
    const std::string unread =
        queued > 0 ? countText(static_cast<std::size_t>(queued), "more byte") : std::string();
    const auto answer = std::find_if(readings.begin(), readings.end(), [](const auto& r) {
        return r.byte == CKoraComm::kAnswerByte;
    });
    if (answer != readings.end()) {
        // Read, but its pause had not ended when the window closed.
        const auto others = static_cast<std::size_t>(answer - readings.begin());
        std::string text;
        if (others > 0) {
            text = countText(others, "other byte") + " before the 0xB0 (" +
                   bytesText(readings, others, others) + "), which ";
        } else {
            text = "0xB0 ";
        }
        return text + "came " + whenText(answer->atMs, window.startMs) + ", too late for the " +
               windowText + " (the link pauses " + std::to_string(CKoraComm::kAnswerPauseMs) +
               " ms after each byte it takes)";
    }
    if (readingCount == 0) {
        if (queued <= 0) {
            return "nothing at all came";
        }
        return countText(static_cast<std::size_t>(queued), "byte") + " came but " +
               (listening ? "had not been read when the " + windowText + " after FB closed"
                          : std::string("were not read: the link was not listening"));
    }
    std::string text = bytesText(readings, readings.size(), readingCount) + " instead of 0xB0";
    if (queued > 0) {
        text += ", and " + unread + " had not been read when the " + windowText +
                " after FB closed (the link takes one byte per " +
                std::to_string(CKoraComm::kAnswerPauseMs) + " ms)";
    }
    return text;
}

}  // namespace protocol
