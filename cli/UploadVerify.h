#pragma once

#include "cli/UploadPort.h"
#include "sim/SimReport.h"

class CRecordDispatcher;

// After an upload into the built-in simulator: did it receive exactly the
// file's pages, in order, over a protocol without breaches? Prints
// "verified: N pages" (or a JSON event) and returns 0, or says what differs
// and returns the instrument-failure exit code.
int verifySimulatedUpload(const CRecordDispatcher& image, const sim::SimReport& report, const PortResult& run,
                          bool json);
