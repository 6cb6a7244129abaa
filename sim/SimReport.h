#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

// One page packet as the boot loader took it off the line.
struct ReceivedPage {
    int page = 0;  // first address byte + 256 x second
    std::vector<std::uint8_t> data;
};

// What one session of the simulated boot loader saw.
struct SimReport {
    std::vector<ReceivedPage> pages;
    std::vector<std::string> violations;
    bool completed = false;  // the closing sequence arrived
    std::size_t bytes = 0;   // bytes received in all
    std::vector<unsigned>
        lineSpeeds;  // bit rates seen while bytes arrived, in order of first sight
    // How the pauses were measured: "wire" (between bytes on the line at its
    // rate) or "arrival" (between the times the bytes arrived).
    std::string timing = "wire";
    // The pause that came closest to its minimum, and its length.
    struct Tightest {
        std::string after;  // empty: no pause was owed yet
        std::uint32_t pauseMs = 0;
        double gapMs = 0;
    } tightest;
    // From the start of the first byte on the wire to the host's close.
    double sessionMs = 0;
};

// "on the wire at the line's rate" or "as the bytes arrived", for texts.
std::string timingText(const SimReport& report);

// Upper-case hex digits, two per byte.
std::string toHex(const std::vector<std::uint8_t>& bytes);

// {"page": INT, "data": HEX}: the page format of `tarnel-cli image --json`
// without "records", which the line does not carry.
nlohmann::json pageToJson(const ReceivedPage& page);

// {"pages": [...], "violations": [...], "completed": bool, "bytes": N, "lineSpeeds": [...],
//  "timing": "wire" | "arrival",
//  "tightestPause": {"after", "pauseMs", "gapMs"} | null, "sessionMs": N}
nlohmann::json toJson(const SimReport& report);

}  // namespace sim
