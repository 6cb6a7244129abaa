#pragma once

#include <vector>

#include "firmware/IDecodeObserver.h"

namespace testsupport {

// Every diagnostic the decoding of a file reported, in order.
struct CDiagnosticLog : IDecodeObserver {
    std::vector<CDiagnostic> seen;
    void onDiagnostic(const CDiagnostic& d) override { seen.push_back(d); }
};

}  // namespace testsupport
