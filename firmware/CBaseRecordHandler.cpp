#include "firmware/CBaseRecordHandler.h"

#include "firmware/CAddressConvert.h"

namespace firmware {

void CBaseRecordHandler::flushBlock()
{
    if (!m_data) {
        return;
    }
    auto block = std::make_unique<DataBlock>();
    block->length = size();
    block->data = std::move(m_data);
    block->address = CAddressConvert(m_address).convert();
    block->addressLength = 2;
    m_blocks.push_back(std::move(block));
    m_address.clear();
}

}  // namespace firmware
