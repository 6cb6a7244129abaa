#pragma once

#include <string_view>

#include "firmware/CBaseRecordHandler.h"

// Gathers S2 records into 256-byte pages. A page is opened whenever the page
// number text differs from that of the record before; bytes no record gives
// stay 0xFF. Data that run past the page end continue at offset 0 of the
// next page number, as if a separate record for that page followed.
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
    // One record's worth of data for one page.
    void addToPage(std::string_view pageText, int offset, std::string_view digits);

    bool m_newPage = true;
    int m_recordCount = 0;
};
