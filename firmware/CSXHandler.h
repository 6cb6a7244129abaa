#pragma once

#include "firmware/CBaseRecordHandler.h"

namespace firmware {

// Makes one block of each S0, S1 or S9 record: its 16-bit address and its
// data bytes (a lone last digit of an odd count is left out).
class CSXHandler : public CBaseRecordHandler {
public:
    explicit CSXHandler(int type) : CBaseRecordHandler(type) {}
    int size() const override { return m_byteCount; }
    void finishFile() override {}
    void handleRecord(const CRecordLine& line) override;

private:
    int m_byteCount = 0;
};

}  // namespace firmware
