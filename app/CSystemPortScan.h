#pragma once

#include "app/IPortScan.h"

namespace app {

// COM1 to COM10 as the transport maps them to this system's devices (see
// transport/PortNames.h).
class CSystemPortScan final : public IPortScan {
public:
    std::vector<int> scanPorts() override;
    std::string describePort(const std::string& name) override;
    std::string describeNoPort() override;
};

}  // namespace app
