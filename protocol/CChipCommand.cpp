#include "protocol/CChipCommand.h"

#include <cstring>
#include <string_view>

namespace protocol {

using firmware::DataBlock;

CChipCommand::CChipCommand()
{
    buildTable();
}

void CChipCommand::buildTable()
{
    for (const ChipCommandText& command : kChipCommandTexts) {
        if (command.text == nullptr) {
            break;
        }
        const std::string_view text = command.text;
        m_size = static_cast<int>(text.size() / 2);
        allocate();
        convertHex(text, 0);
        auto block = std::make_unique<DataBlock>();
        block->length = m_size;
        block->recordCount = 0;
        block->data = std::move(m_data);
        block->addressLength = 2;
        m_commands[command.id] = std::move(block);
    }
}

const DataBlock* CChipCommand::find(int id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second.get();
}

bool CChipCommand::copyCommand(int id, std::unique_ptr<DataBlock>& out)
{
    out.reset();
    const CChipCommand table;
    const DataBlock* source = table.find(id);
    if (source == nullptr) {
        return false;
    }
    auto copy = std::make_unique<DataBlock>();
    copy->length = source->length;
    copy->recordCount = source->recordCount;
    if (source->address) {
        copy->address = std::make_unique<std::uint8_t[]>(2);
        std::memcpy(copy->address.get(), source->address.get(), 2);
    }
    copy->data = std::make_unique<std::uint8_t[]>(source->length);
    std::memcpy(copy->data.get(), source->data.get(), source->length);
    copy->addressLength = 2;
    out = std::move(copy);
    return true;
}

}  // namespace protocol
