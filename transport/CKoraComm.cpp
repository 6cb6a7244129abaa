#include "transport/CKoraComm.h"

CKoraComm::~CKoraComm() { CSerialComm::stopReader(); }

int CKoraComm::open(const std::string& name)
{
    m_acknowledged = 0;
    return CSerialComm::open(name);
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
    m_clock.sleep(kAnswerPauseMs);
    if (got != 0 && byte == kAnswerByte) {
        m_acknowledged = 1;
    }
}
