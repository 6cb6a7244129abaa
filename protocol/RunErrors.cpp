#include "protocol/RunErrors.h"

#include "firmware/CRecordDispatcher.h"
#include "protocol/Messages.h"

namespace protocol {

int shownMessageId(int raisedId, bool linkTimedOut)
{
    if (linkTimedOut || messages::messageText(raisedId).empty()) {
        return messages::IDS_TIMEOUT;
    }
    return raisedId;
}

int uploadPageCount(const firmware::CRecordDispatcher* image)
{
    return image ? image->blockCount(CUploadRun::kPageRecordType) : 0;
}

}  // namespace protocol
