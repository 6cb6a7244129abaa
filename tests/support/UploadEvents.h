#pragma once

#include <string>
#include <vector>

#include "cli/display/UploadProgress.h"

namespace testsupport {

// What the command line's upload told its observer: a line per call, in
// order ("<port> page 1/2 512"), and the counts the tests check.
class CUploadEvents : public cli::IUploadObserver {
public:
    void onStart(const std::string& port, int pages) override
    {
        ++starts;
        events.push_back(port + " start " + std::to_string(pages));
    }
    void onConnected(const std::string& port) override
    {
        ++connects;
        events.push_back(port + " connected");
    }
    void onPage(const std::string& port, int done, int total, int pageNumber) override
    {
        ++pages;
        lastDone = done;
        events.push_back(port + " page " + std::to_string(done) + "/" + std::to_string(total) +
                         " " + std::to_string(pageNumber));
    }
    void onDone(const std::string& port, int pageCount) override
    {
        ++dones;
        events.push_back(port + " done " + std::to_string(pageCount));
    }
    void onFailure(const std::string& port, const cli::UploadFailure& failure) override
    {
        ++failures;
        events.push_back(port + " failure " + std::to_string(failure.id) + "/" +
                         std::to_string(failure.raisedId) + " exit " +
                         std::to_string(failure.exitCode));
    }

    std::vector<std::string> events;
    int starts = 0, connects = 0, pages = 0, dones = 0, failures = 0;
    int lastDone = 0;  // `done` of the last page reported
};

}  // namespace testsupport
