#include "app/gui/PortList.h"

#include "transport/CPortScanner.h"

std::vector<int> scanPortNumbers()
{
    return CPortScanner().scanPorts();
}
