#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "firmware/CBaseRecordHandler.h"
#include "firmware/CLineList.h"
#include "firmware/DataBlock.h"

namespace firmware {

class IDecodeObserver;

// The memory image: one handler per record type 0..9, each holding the
// blocks of its type in file order. Built at once from the lines it takes
// over; unchanged afterwards.
class CRecordDispatcher {
public:
    static constexpr int kTypes = 10;

    explicit CRecordDispatcher(std::unique_ptr<CLineList> lines,
                               IDecodeObserver* observer = nullptr);
    ~CRecordDispatcher();

    // The block at index of the given type; null past the end, for a
    // negative index or a type outside 0..9.
    const DataBlock* getBlock(int type, int index) const;
    int blockCount(int type) const;
    // The text its lines were cut from, as the reader left it (a plain
    // file's bytes as read; an enciphered one's deciphered).
    std::string_view text() const
    {
        return {m_lines->m_text.get(), m_lines->m_text ? m_lines->m_textSize : 0};
    }

private:
    std::array<std::unique_ptr<CBaseRecordHandler>, kTypes> m_handlers;
    std::unique_ptr<CLineList> m_lines;
};

}  // namespace firmware
