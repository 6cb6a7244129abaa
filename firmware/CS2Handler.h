#pragma once

#include <bitset>
#include <string_view>

#include "firmware/CBaseRecordHandler.h"

namespace firmware {

// Gathers S2 records into 256-byte pages. A page is opened whenever the page
// number text differs from that of the record before; bytes no record gives
// stay 0xFF. Data that run past the page end continue at offset 0 of the
// next page number, as if a separate record for that page followed; the
// record after such a continuation joins its page when it names the page in
// any letter case (the continuation's page text is made here, not the file's).
class CS2Handler : public CBaseRecordHandler {
public:
    static constexpr int kPageSize = 256;

    CS2Handler() : CBaseRecordHandler(2) {}
    int size() const override { return kPageSize; }
    void allocate() override;
    void finishFile() override;
    void handleRecord(const CRecordLine& line) override;

private:
    void closePage();
    // One record's worth of data for one page; continued: the rest of the
    // record before, under a page text made here.
    void addToPage(std::string_view pageText, int offset, std::string_view digits, bool continued);
    bool isOpenPage(std::string_view pageText, bool continued) const;
    // For the observer: bytes of the open page that a record before gave.
    void noteWritten(std::string_view pageText, int offset, std::size_t bytes,
                     std::int32_t lineNumber);

    bool m_newPage = true;
    int m_recordCount = 0;
    bool m_openedByContinuation = false;  // m_address is our text, not the file's
    std::bitset<kPageSize> m_written;     // bytes of the open page given by a record
};

}  // namespace firmware
