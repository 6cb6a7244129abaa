#pragma once

#include <vector>

#include "firmware/IDecodeObserver.h"

namespace testsupport {

// Every diagnostic the decoding of a file reported, in order.
struct CDiagnosticLog : firmware::IDecodeObserver {
    std::vector<firmware::CDiagnostic> seen;
    void onDiagnostic(const firmware::CDiagnostic& d) override { seen.push_back(d); }
};

}  // namespace testsupport
