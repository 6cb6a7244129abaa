#include "transport/CPortScanner.h"

#include <string>

#include "platform/ISerialPort.h"
#include "transport/PortNames.h"

namespace transport {

std::vector<int> CPortScanner::scanPorts()
{
    std::vector<int> ports(kLastPort + 1, -1);
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        m_available[n - 1] = probePort(n);
    }
    std::size_t next = 0;
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        if (m_available[n - 1]) {
            ports[next++] = n;
        }
    }
    return ports;
}

bool CPortScanner::probePort(int n)
{
    m_current = n;
    const std::string path = transport::resolvePortName("COM" + std::to_string(n));
    if (path.empty()) {
        return false;
    }
    const auto probe = platform::makeSystemSerialPort();
    const bool opened = probe->open(path);
    probe->close();
    return opened;
}

}  // namespace transport
