#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "sim/SimOptions.h"

namespace soak {

// What the simulated instrument does wrong in one run, and what the upload
// must then end with.
struct FaultPlan {
    enum Kind { Good, Silent, WrongAnswer, LateAnswer, Noise, HangUp, kKinds };
    Kind kind = Good;
    sim::SimOptions options;
    int pages = 1;      // pages in the run's file
    int pagesSent = 0;  // what the upload must report as sent
    int failureId = 0;  // the string-table id of the failure; 0: the run is done
    int exitCode = 0;

    std::string describe() const;
};

// The plan of a fault with these simulator options, for a file of `pages`
// pages: what the upload must end with.
FaultPlan planFor(FaultPlan::Kind kind, const sim::SimOptions& options, int pages);

// A random fault for a file of `pages` pages.
FaultPlan drawFault(std::mt19937& random, int pages);

const char* kindName(FaultPlan::Kind kind);

}  // namespace soak
