#pragma once

#include <iterator>
#include <map>
#include <memory>
#include <string_view>

#include "firmware/CAbstractByteHandler.h"
#include "firmware/DataBlock.h"

namespace protocol {

// One command of the boot loader: its id and its bytes as hex text, the
// first pair being the first byte sent; a null text ends the list.
struct ChipCommandText {
    int id;
    const char* text;
};

// The boot loader's fixed commands, ids 1 to 15, ended by the marker 16.
inline constexpr ChipCommandText kChipCommandTexts[] = {
    {1, "B0B0"},   {2, "B1B1"}, {3, "B2B2"},
    {4, "B3B3"},   {5, "B4B4"}, {6, "F5DFFFFF0700000000000000"},
    {7, "FD"},     {8, "50"},   {9, "00000000000000000000000000000000"},
    {10, "A7D0"},  {11, "41"},  {12, "70"},
    {13, "00"},    {14, "75"},  {15, "FB"},
    {16, nullptr},
};

// The boot loader's fixed commands, ids 1 to 15, each a block of bytes made
// from its hex text.
class CChipCommand : public firmware::CAbstractByteHandler {
public:
    static constexpr int kFirstId = 1;
    static constexpr int kLastId = 15;
    static constexpr int kEndMarker = 16;

    // The byte count of command id, 0 for an id not in the table; the
    // sequences' pacing is summed from it at compile time.
    static constexpr int commandLength(int id)
    {
        for (const ChipCommandText& command : kChipCommandTexts) {
            if (command.text == nullptr) {
                break;
            }
            if (command.id == id) {
                return static_cast<int>(std::string_view(command.text).size() / 2);
            }
        }
        return 0;
    }

    CChipCommand();  // builds the whole table
    int size() const override { return m_size; }

    // The block of an id, owned by the table; null for an id not in it.
    const firmware::DataBlock* find(int id) const;

    // A copy of command id that the caller owns and that shares no buffer
    // with any table; false (and out reset) for an unknown id.
    static bool copyCommand(int id, std::unique_ptr<firmware::DataBlock>& out);

private:
    void buildTable();

    std::map<int, std::unique_ptr<firmware::DataBlock>> m_commands;
    int m_size = 0;
};

static_assert(kChipCommandTexts[std::size(kChipCommandTexts) - 1].id == CChipCommand::kEndMarker);

}  // namespace protocol
