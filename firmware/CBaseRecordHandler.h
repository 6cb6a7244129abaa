#pragma once

#include <memory>
#include <string>
#include <vector>

#include "firmware/CAbstractByteHandler.h"
#include "firmware/DataBlock.h"

namespace firmware {

class CRecordLine;
class IDecodeObserver;

// Builds the blocks of one record type from its lines, in file order.
class CBaseRecordHandler : public CAbstractByteHandler {
public:
    using BlockList = std::vector<std::unique_ptr<DataBlock>>;

    explicit CBaseRecordHandler(int type) : m_type(type) {}

    virtual void finishFile() = 0;
    virtual void handleRecord(const CRecordLine& line) = 0;
    const BlockList& getBlocks() const { return m_blocks; }
    int type() const { return m_type; }
    void setObserver(IDecodeObserver* observer) { m_observer = observer; }

protected:
    // Turns m_data into a block under m_address; nothing when m_data is null.
    virtual void flushBlock();

    std::string m_address;  // address text of the buffer being filled
    BlockList m_blocks;
    int m_type;
    IDecodeObserver* m_observer = nullptr;
};

}  // namespace firmware
