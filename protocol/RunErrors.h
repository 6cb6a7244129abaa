#pragma once

#include "protocol/CUploadRun.h"

namespace firmware {
class CRecordDispatcher;
}

namespace protocol {

// The rules every front end maps a run's failures by, in one place.

// The message shown for an id a run raised: "Timeout error" (111) when the
// link's last read timed out, and for an id the string table has no text
// for; else the id itself.
int shownMessageId(int raisedId, bool linkTimedOut);

// The steps of the conversation with the boot loader: after a failure there
// the bytes it sent meanwhile are not read, and go with a purge.
constexpr bool isExchangeStep(RunStep step)
{
    return step == RunStep::Connect || step == RunStep::SendPages || step == RunStep::Finish;
}

// The pages an image holds for an upload (its S2 blocks); 0 without one.
// An image without pages is refused with "No firmware pages to upload."
int uploadPageCount(const firmware::CRecordDispatcher* image);

}  // namespace protocol
