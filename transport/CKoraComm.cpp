#include "transport/CKoraComm.h"

namespace transport {

CKoraComm::~CKoraComm()
{
    CSerialComm::stopReader();
}

int CKoraComm::open(const std::string& name)
{
    m_acknowledged = 0;
    const int opened = CSerialComm::open(name);  // stops a running reader first
    std::lock_guard lock(m_mutex);
    m_readings.clear();
    m_readingCount = 0;
    return opened;
}

int CKoraComm::stopReader()
{
    if (!readerRunning()) {
        return 1;
    }
    return CSerialComm::stopReader();
}

void CKoraComm::onReceive(int, std::uint32_t)
{
    if (m_acknowledged.load() == 1) {
        return;
    }
    std::uint8_t byte = 0;
    const unsigned got = read(&byte, 1);
    if (got != 0) {
        const std::uint32_t now = m_clock.tickCount();
        std::lock_guard lock(m_mutex);
        if (m_readings.size() < kReadingsKept) {
            m_readings.push_back({byte, now});
        }
        ++m_readingCount;
    }
    m_clock.sleep(kAnswerPauseMs);
    if (got != 0 && byte == kAnswerByte) {
        m_acknowledged = 1;
    }
}

std::vector<CKoraComm::Reading> CKoraComm::readings() const
{
    std::lock_guard lock(m_mutex);
    return m_readings;
}

std::size_t CKoraComm::readingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_readingCount;
}

}  // namespace transport
