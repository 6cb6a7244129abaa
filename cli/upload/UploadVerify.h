#pragma once

#include "cli/upload/UploadPort.h"
#include "sim/SimReport.h"

namespace firmware {
class CRecordDispatcher;
}

namespace cli {

// After an upload into the built-in simulator: did it receive exactly the
// file's pages, in order, over a protocol without breaches? Returns 0, or
// says on standard error what differs and returns the instrument-failure
// exit code; with `json` it also writes a "verify" event.
int verifySimulatedUpload(const firmware::CRecordDispatcher& image, const sim::SimReport& report,
                          const PortResult& run, bool json);

}  // namespace cli
