#include "sim/SimReport.h"

#include "platform/TextFormat.h"

namespace sim {

std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    return platform::hexText(bytes.data(), bytes.size());
}

nlohmann::json pageToJson(const ReceivedPage& page)
{
    return {{"page", page.page}, {"data", toHex(page.data)}};
}

nlohmann::json toJson(const SimReport& report)
{
    nlohmann::json pages = nlohmann::json::array();
    for (const auto& page : report.pages) {
        pages.push_back(pageToJson(page));
    }
    nlohmann::json tightest = nullptr;
    if (!report.tightest.after.empty()) {
        tightest = {{"after", report.tightest.after},
                    {"pauseMs", report.tightest.pauseMs},
                    {"gapMs", report.tightest.gapMs}};
    }
    return {{"pages", pages},
            {"violations", report.violations},
            {"completed", report.completed},
            {"bytes", report.bytes},
            {"lineSpeeds", report.lineSpeeds},
            {"timing", report.timing},
            {"tightestPause", tightest},
            {"sessionMs", report.sessionMs}};
}

std::string timingText(const SimReport& report)
{
    return report.timing == "wire" ? "pauses measured on the wire at the line's rate"
                                   : "pauses measured as the bytes arrived";
}

}  // namespace sim
