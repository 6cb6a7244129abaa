// The record line parser and the dispatcher without a file: the fuzzer's
// bytes, cut at LF, become the lines of a line list. The image is built
// twice, with and without an observer, and must come out the same: the
// diagnostics only watch the decoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "firmware/CLineList.h"
#include "firmware/CRecordDispatcher.h"
#include "fuzz/FuzzImage.h"

using firmware::CLineList;
using firmware::CRecordDispatcher;
using firmware::DataBlock;

namespace {

std::unique_ptr<CLineList> linesOf(const std::uint8_t* data, std::size_t size)
{
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    auto lines = std::make_unique<CLineList>(std::move(text), size);
    const char* p = lines->m_text.get();
    std::int32_t number = 0;
    for (std::size_t pos = 0; pos <= size;) {
        const void* lf = std::memchr(p + pos, '\n', size - pos);
        const std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : size;
        lines->m_lines.emplace_back(std::string_view(p + pos, end - pos), ++number);
        pos = end + 1;
    }
    return lines;
}

bool sameImage(const CRecordDispatcher& a, const CRecordDispatcher& b)
{
    for (int type = 0; type < CRecordDispatcher::kTypes; ++type) {
        if (a.blockCount(type) != b.blockCount(type)) {
            return false;
        }
        for (int i = 0; i < a.blockCount(type); ++i) {
            const DataBlock& x = *a.getBlock(type, i);
            const DataBlock& y = *b.getBlock(type, i);
            if (x.length != y.length || x.recordCount != y.recordCount ||
                std::memcmp(x.data.get(), y.data.get(), static_cast<std::size_t>(x.length)) != 0 ||
                std::memcmp(x.address.get(), y.address.get(),
                            static_cast<std::size_t>(x.addressLength)) != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::CCountingObserver observer;
    const CRecordDispatcher watched(linesOf(data, size), &observer);
    const CRecordDispatcher plain(linesOf(data, size));
    fuzz::touchImage(watched);
    if (!sameImage(watched, plain)) {
        std::abort();
    }
    return 0;
}
