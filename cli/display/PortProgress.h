#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/display/ProgressLayout.h"

namespace cli {

// What a progress display keeps of one port's upload, moved on by the
// upload's events: the bars of `upload` and the lines of `station` alike.
struct PortProgress {
    using Clock = std::chrono::steady_clock;

    Clock::time_point startedAt = Clock::now();
    Clock::time_point eventAt = startedAt;  // of the last page (or the connect)
    int total = 0;
    int done = 0;
    bool connected = false;
    bool finished = false;
    std::string status;

    void start(int pages)
    {
        startedAt = eventAt = Clock::now();
        total = pages;
        status = "connecting";
    }
    void connect()
    {
        connected = true;
        eventAt = Clock::now();
        status = "sending pages";
    }
    void page(int pagesDone, int pagesTotal, int pageNumber)
    {
        done = pagesDone;
        total = pagesTotal;
        eventAt = Clock::now();
        char text[32];
        std::snprintf(text, sizeof text, done == total ? "finishing" : "page 0x%04X", pageNumber);
        status = text;
    }
};

// The bar line's fields of `progress`, labelled `label`, with its clocks as
// at `now`; the time left is counted down while the upload is `running`.
BarFields barFieldsOf(const std::string& label, const PortProgress& progress,
                      PortProgress::Clock::time_point now, bool running);

}  // namespace cli
