#include "platform/win32/LineDcb.h"

namespace platform::win32 {

DCB lineDcb(DCB driver, const LineSettings& settings)
{
    driver.BaudRate = settings.baudRate;
    driver.ByteSize = settings.byteSize;
    driver.Parity = settings.parity;
    driver.StopBits = settings.stopBits;
    driver.fTXContinueOnXoff = FALSE;
    driver.fOutX = FALSE;
    driver.fInX = FALSE;
    return driver;
}

}  // namespace platform::win32
