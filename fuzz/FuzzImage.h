#pragma once

#include <cstdint>
#include <cstdlib>

#include "firmware/CRecordDispatcher.h"
#include "firmware/DataBlock.h"
#include "firmware/IDecodeObserver.h"

namespace fuzz {

// Counts diagnostics and checks that each names a real line.
class CCountingObserver : public firmware::IDecodeObserver {
public:
    void onDiagnostic(const firmware::CDiagnostic& d) override
    {
        if (d.line < 1) {
            std::abort();
        }
        ++m_count;
    }
    unsigned m_count = 0;
};

// Reads every byte of every block the way the upload and `image` do. A page
// is exactly 256 bytes with a two-byte address; a block that claims more
// than it holds shows up under ASan.
inline unsigned touchImage(const firmware::CRecordDispatcher& image)
{
    unsigned sum = 0;
    for (int type = 0; type < firmware::CRecordDispatcher::kTypes; ++type) {
        for (int i = 0; i < image.blockCount(type); ++i) {
            const firmware::DataBlock* block = image.getBlock(type, i);
            if (block == nullptr || block->length < 0) {
                std::abort();
            }
            if (type == 2 &&
                (block->length != 256 || block->addressLength != 2 || !block->address)) {
                std::abort();
            }
            for (std::int32_t k = 0; k < block->length; ++k) {
                sum += block->data[k];
            }
            for (std::int32_t k = 0; block->address && k < block->addressLength; ++k) {
                sum += block->address[k];
            }
        }
    }
    if (image.getBlock(-1, 0) || image.getBlock(firmware::CRecordDispatcher::kTypes, 0) ||
        image.getBlock(2, -1)) {
        std::abort();
    }
    return sum;
}

}  // namespace fuzz
