#pragma once

#include <map>
#include <memory>

#include "firmware/CAbstractByteHandler.h"
#include "firmware/DataBlock.h"

// The boot loader's fixed commands, ids 1 to 15, each a block of bytes made
// from its hex text.
class CChipCommand : public CAbstractByteHandler {
public:
    static constexpr int kFirstId = 1;
    static constexpr int kLastId = 15;
    static constexpr int kEndMarker = 16;

    CChipCommand();  // builds the whole table
    int size() const override { return m_size; }

    // The block of an id, owned by the table; null for an id not in it.
    const DataBlock* find(int id) const;

    // A copy of command id that the caller owns and that shares no buffer
    // with any table; false (and out reset) for an unknown id.
    static bool copyCommand(int id, std::unique_ptr<DataBlock>& out);

private:
    void buildTable();

    std::map<int, std::unique_ptr<DataBlock>> m_commands;
    int m_size = 0;
};
