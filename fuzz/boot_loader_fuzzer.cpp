// The simulated boot loader's handling of received bytes: the fuzzer's
// bytes in pairs (a byte, then the pause after it in 5 ms steps) go through
// the checker the simulator runs, and the line closes at the end. What it
// reports must hold together: whole pages only, a completed session only
// after the whole connect sequence, every byte counted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/CBootLoaderChecker.h"
#include "sim/SimReport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sim::CBootLoaderChecker checker;
    std::uint32_t now = 0xFFFF0000u;  // the clock wraps during long inputs
    bool wasWoken = false;
    bool wasConnected = false;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        checker.receive(data[i], now);
        now += 5u * data[i + 1];
        if ((wasWoken && !checker.woken()) || (wasConnected && !checker.connected())) {
            std::abort();  // the boot loader never forgets a wake-up or a connect
        }
        wasWoken = checker.woken();
        wasConnected = checker.connected();
        if (checker.connected() && !checker.woken()) {
            std::abort();
        }
    }
    checker.lineClosed(now, size % 2 == 1);
    const sim::SimReport& report = checker.report();
    if (checker.bytesReceived() != size / 2 || report.completed != checker.completed()) {
        std::abort();
    }
    if ((report.completed || !report.pages.empty()) && !checker.connected()) {
        std::abort();
    }
    for (const auto& page : report.pages) {
        if (page.data.size() != sim::CBootLoaderChecker::kPageSize || page.page < 0 ||
            page.page > 0xFFFF) {
            std::abort();
        }
    }
    return sim::toJson(report).dump().empty() ? -1 : 0;
}
