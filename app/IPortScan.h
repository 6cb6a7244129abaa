#pragma once

#include <string>
#include <vector>

namespace app {

// The COM ports as the form shows them: which can be opened, and what lies
// behind a name (for the port box's tooltip).
class IPortScan {
public:
    virtual ~IPortScan() = default;

    // The numbers n of the ports COMn that can be opened now, ascending,
    // then -1.
    virtual std::vector<int> scanPorts() = 0;
    // The device behind the chosen name ("COM1: /dev/ttyUSB0 (usb-FTDI_...)"),
    // marked when it is not there, or why the name maps to none.
    virtual std::string describePort(const std::string& name) = 0;
    // When the scan found no port: every COM name with its device or why it
    // has none.
    virtual std::string describeNoPort() = 0;
};

}  // namespace app
