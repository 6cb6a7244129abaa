#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// How a port's upload ended badly: the string-table message shown (111
// "Timeout error" replaces the raised id when the link's read timed out),
// the id that was raised, and what the layer below knew.
struct UploadFailure {
    int id = 0;
    int raisedId = 0;
    std::string detail;
    int exitCode = 0;
    // The tool's own message where the string table has none (id 0):
    // "Could not open file."; empty: the detail is the message.
    std::string message{};
};

// Follows the uploads of one or more ports; called from each port's thread.
class IUploadObserver {
public:
    virtual ~IUploadObserver() = default;
    virtual void onStart(const std::string& port, int pages) = 0;
    virtual void onConnected(const std::string& port) = 0;
    virtual void onPage(const std::string& port, int done, int total, int pageNumber) = 0;
    virtual void onDone(const std::string& port, int pages) = 0;
    virtual void onFailure(const std::string& port, const UploadFailure& failure) = 0;
};

// The message shown for a failure: its string-table text, or for a failure
// the string table has no message for (id 0) its own message or else the
// detail.
std::string failureText(const UploadFailure& failure);
// The message and, when it says more, the detail in parentheses, without
// the port name that the line it goes into already starts with:
// "Could not open port. (no serial device for it ...)".
std::string failureLine(const UploadFailure& failure, const std::string& port);

// "1 page", "5 pages".
std::string pagesText(int count);
// "page" for 1, else "pages".
const char* pageNoun(int count);

// Milliseconds still to go at the fixed pacing of the protocol (pauses and
// the line time at 19200 bit/s) for a port that has sent `done` of `total`
// pages; before the connect sequence is through, what is left of it counts.
std::uint32_t remainingMs(bool connected, std::uint32_t connectElapsedMs, int done, int total);

// On a terminal: one bar per port, redrawn in place, each line fitted to the
// width of `terminal` (the descriptor `out` writes to).
std::unique_ptr<IUploadObserver> makeProgressBars(std::ostream& out, int terminal);
// Elsewhere: one plain line per step.
std::unique_ptr<IUploadObserver> makeProgressLines(std::ostream& out);
// For programs: one JSON object per line.
std::unique_ptr<IUploadObserver> makeJsonEvents(std::ostream& out);

}  // namespace cli
