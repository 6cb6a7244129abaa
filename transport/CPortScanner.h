#pragma once

#include <array>
#include <vector>

namespace transport {

// Finds which of COM1 to COM10 can be opened now (names as PortNames.h maps
// them). A probe opens the device for a moment and touches no setting.
class CPortScanner {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 10;

    // 11 entries: the numbers of the openable ports in ascending order, then
    // -1 in every remaining entry (so at least one -1 ends the list).
    std::vector<int> scanPorts();
    // Whether COMn can be opened now.
    bool probePort(int n);

private:
    int m_current = 0;
    std::array<bool, kLastPort> m_available{};
};

}  // namespace transport
