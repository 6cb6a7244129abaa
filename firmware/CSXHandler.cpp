#include "firmware/CSXHandler.h"

#include "firmware/CRecordLine.h"

namespace firmware {

void CSXHandler::handleRecord(const CRecordLine& line)
{
    m_address.assign(line.addressText());
    m_byteCount = line.m_dataDigits / 2;
    allocate();
    convertHex(line.dataText().substr(0, static_cast<std::size_t>(m_byteCount) * 2), 0);
    flushBlock();
}

}  // namespace firmware
