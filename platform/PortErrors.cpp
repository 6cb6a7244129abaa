#include "platform/PortErrors.h"

#include <algorithm>
#include <climits>

#include "platform/LineTime.h"

namespace platform {

std::string stepFailedText(const std::string& path, const std::string& step,
                           const std::string& reason)
{
    return path + ": " + step + ": " + reason;
}

std::string lineRefusedText(const std::string& path, const LineSettings& wanted)
{
    return path + ": the driver did not take the line settings (" +
           std::to_string(wanted.baudRate) + " bit/s, " + std::to_string(wanted.byteSize) +
           " data bits, parity " + std::to_string(wanted.parity) + ", stop bits " +
           std::to_string(wanted.stopBits) + ")";
}

std::string notTakenText(const std::string& path, std::size_t left)
{
    return path + ": write: line blocked, " + std::to_string(left) + " bytes not taken";
}

std::string notSentText(const std::string& path, std::size_t queued)
{
    return path + ": " + std::to_string(queued) + " bytes could not be sent (line blocked)";
}

int msUntil(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT_MAX));
}

int drainPauseMs(std::size_t queued, std::uint32_t baudRate, int leftMs)
{
    const std::uint64_t need = lineMicroseconds(queued, baudRate) / 1000 + 1;
    return static_cast<int>(
        std::min<std::uint64_t>(need, static_cast<std::uint64_t>(std::max(leftMs, 0))));
}

std::size_t sentAfterDrain(std::size_t taken, std::size_t unsent)
{
    return unsent > taken ? 0 : taken - unsent;
}

}  // namespace platform
